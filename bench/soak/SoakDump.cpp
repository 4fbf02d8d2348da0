/*
 * Turns an account's records into comparable text and a change into a short key. linesOf walks the
 * record lists, has lineOf write each record through its table's field maps, and sorts the result;
 * keyOf hashes the encoded notice.
 */
#include "bench/soak/SoakDump.h"

#include "store/PeerChange.h"
#include "store/RecordTables.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace SoakDump {

namespace {

template <typename Record>
QString lineOf(const QString& label, const Record& record)
{
    QStringList fields{label};
    for (const FieldMap<Record>& f : recordTable<Record>().fields)
        fields << f.column + u'=' + f.bind(record).toString();
    return fields.join(u'|');
}

template <typename List>
void addLines(QStringList& lines, const List& records)
{
    using Record = typename List::value_type;
    for (const Record& record : records)
        lines << lineOf(recordTable<Record>().table, record);
}

} // namespace

QStringList linesOf(const AccountSnapshot& copies)
{
    QStringList lines;
    addLines(lines, copies.arrDianPu);
    addLines(lines, copies.arrHuoHao);
    addLines(lines, copies.arrGuanJianZi);
    addLines(lines, copies.arrYuTang);
    addLines(lines, copies.arrWeiXin);
    addLines(lines, copies.arrFenZu);
    addLines(lines, copies.arrDuanYu);
    for (qsizetype position = 0; position < qsizetype(copies.arrRenWu.size()); ++position) {
        // Task lists run parallel to arrDianPu by position. A list beyond the last shop has no
        // shop to belong to, so all its tasks read as misplaced.
        const bool shopHere = position < copies.arrDianPu.size();
        for (const CRenWu& task : copies.arrRenWu[position]) {
            const bool filed = shopHere && copies.arrDianPu[position].DianPuId == task.DianPuId;
            lines << lineOf(filed ? QStringLiteral("RenWu") : QStringLiteral("RenWu-misplaced"), task);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

QByteArray keyOf(const ChangeMessage& change)
{
    QJsonObject published = QJsonDocument::fromJson(PeerChange::encode(change)).object();
    published.remove(QStringLiteral("client"));
    // QJsonObject keeps its keys sorted and the compact form adds no spacing, so equal contents
    // hash alike. The key is 20 hex digits, the first 80 bits of the hash.
    return QCryptographicHash::hash(QJsonDocument(published).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1)
        .toHex()
        .left(20);
}

} // namespace SoakDump
