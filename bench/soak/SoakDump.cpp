/*
 * Flattens an account snapshot, or names a single change, as text built from the field maps in
 * recordTable, so a column mapped there enters the comparison with no edit here. linesOf passes
 * each record through lineOf and sorts the result; keyOf works on its own and reads only ids.
 */
#include "bench/soak/SoakDump.h"

#include "store/RecordTables.h"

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
    // Task lists pair with shops by index. A list past the last shop has none to match, so
    // shopHere stops the out-of-range read and its tasks count as misplaced.
    for (qsizetype position = 0; position < qsizetype(copies.arrRenWu.size()); ++position) {
        const bool shopHere = position < copies.arrDianPu.size();
        for (const CRenWu& task : copies.arrRenWu[position]) {
            const bool filed = shopHere && copies.arrDianPu[position].DianPuId == task.DianPuId;
            lines << lineOf(filed ? QStringLiteral("RenWu") : QStringLiteral("RenWu-misplaced"), task);
        }
    }
    // bench_soak runs std::set_difference over these lines, which needs both sides in this same
    // order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QByteArray keyOf(const ChangeMessage& change)
{
    const QByteArray rows = std::visit(
        [](const auto& c) -> QByteArray {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, BuyersAdded>) {
                // first() and last() need a non-empty list; an empty batch leaves only the message
                // number and the colon.
                if (c.buyers.isEmpty())
                    return {};
                // Taken by position, not by size: buyers 7, 8, 9 give "7-9", and a lone 7 gives
                // "7-7".
                return QByteArray::number(c.buyers.first().YuTangId) + '-' +
                       QByteArray::number(c.buyers.last().YuTangId);
            } else {
                return QByteArray::number(recordTable<typename Kind::RecordType>().id(c.record));
            }
        },
        change);
    return QByteArray::number(messageOf(change)) + ':' + rows;
}

} // namespace SoakDump
