/*
 * Stores a batch of buyers in one transaction and reads a range of stored buyers back. store()
 * opens the transaction, looks up which names the pool already holds, leaves those buyers out,
 * inserts the rest several rows to a statement and commits them with one log entry. The windows
 * hear of the batch only after the commit. A failure on the way returns with the reason and
 * without stored set. read() is a plain select that needs no such transaction.
 */
#include "store/BuyerBatch.h"

#include "store/CShuJuKu.h"
#include "store/ChangeSink.h"
#include "store/NameRules.h"
#include "store/PublishedChange.h"
#include "store/RecordReader.h"
#include "store/RecordTables.h"
#include "store/Statement.h"
#include "store/StoredText.h"

#include <QSet>
#include <algorithm>

namespace BuyerBatch {

namespace {

// Values per INSERT statement, below SQLite's oldest limit of 999: 60 rows of 15 columns.
constexpr qsizetype kValuesPerStatement = 900;
// Names per lookup statement.
constexpr qsizetype kNamesPerLookup = 400;

QString placeholders(qsizetype n)
{
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

// The WangWangs of the account's pool among names, as the database compares them (it finds
// "tb_1" for "tb_1 "); nothing when the lookup failed.
std::optional<QSet<QString>> takenAmong(DatabaseConnection& connection, const QStringList& names, QString* failure)
{
    // Holds names in the form NameRules::compared() gives, so whoever looks one up must pass it
    // through the same function.
    QSet<QString> taken;
    for (qsizetype from = 0; from < names.size(); from += kNamesPerLookup) {
        const QStringList part = names.mid(from, kNamesPerLookup);
        // The account comes first because its mark stands before the list of names in the
        // statement.
        QVariantList values{g_nSortId};
        for (const QString& name : part)
            values << name;
        Statement lookup(
            connection,
            QStringLiteral("SELECT %1 FROM YuTang WHERE SortId = ? AND WangWang IN (%2)")
                .arg(StoredText::asBytes(connection.backend(), QStringLiteral("WangWang")), placeholders(part.size())),
            values);
        if (!lookup.exec()) {
            *failure = lookup.description();
            return std::nullopt;
        }
        while (lookup.query().next())
            taken.insert(NameRules::compared(StoredText::read(lookup.query().value(0))));
    }
    return taken;
}

} // namespace

Outcome store(DatabaseConnection& connection, const YuTangList& batch)
{
    Outcome outcome;
    if (batch.isEmpty()) {
        outcome.stored = true;
        return outcome;
    }
    const RecordTable<CYuTang>& t = recordTable<CYuTang>();
    // Opened before the names are looked up, so that the lookup and the inserts share one
    // transaction and one turn.
    PublishedChange transaction(connection);
    if (!connection.isOpen() || !transaction.description().isEmpty()) {
        outcome.failure = transaction.description();
        return outcome;
    }

    QStringList names;
    for (const CYuTang& buyer : batch) {
        names << buyer.WangWang.str();
        // A buyer without a WeChat number adds no empty name to the lookup.
        if (!buyer.WeiXin.str().isEmpty())
            names << buyer.WeiXin.str();
    }
    names.removeDuplicates();
    const std::optional<QSet<QString>> inPool = takenAmong(connection, names, &outcome.failure);
    if (!inPool) {
        // The lookup may fail without a text of its own; the transaction's description then stands
        // in.
        if (outcome.failure.isEmpty())
            outcome.failure = transaction.description();
        return outcome;
    }
    YuTangList kept;
    kept.reserve(batch.size());
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const CYuTang& buyer = batch[i];
        // Either name can leave a buyer out: with "a1" in the pool, a new buyer whose WeChat
        // number is "a1" is taken too. The position noted is the one in the caller's batch, not in
        // kept.
        if (inPool->contains(NameRules::compared(buyer.WangWang.str())) ||
            inPool->contains(NameRules::compared(buyer.WeiXin.str())))
            outcome.taken << i;
        else
            kept << buyer;
    }

    const QStringList columns = t.insertColumns();
    const QString row = QStringLiteral("(%1)").arg(placeholders(columns.size()));
    // With 15 columns this is 900 / 15 = 60 rows, so 130 buyers go in as 60, 60 and 10.
    const qsizetype rowsPerStatement = kValuesPerStatement / columns.size();
    for (qsizetype from = 0; from < kept.size(); from += rowsPerStatement) {
        const qsizetype n = std::min(rowsPerStatement, kept.size() - from);
        QVariantList values;
        values.reserve(n * columns.size());
        for (qsizetype i = from; i < from + n; ++i)
            t.appendInsertValues(kept[i], g_nSortId, values);
        Statement insertion(connection,
                            QStringLiteral("INSERT INTO YuTang (%1) VALUES %2 RETURNING %3")
                                .arg(columns.join(QStringLiteral(", ")), QStringList(n, row).join(QStringLiteral(", ")),
                                     t.columnList(connection.backend())),
                            values);
        if (!insertion.exec()) {
            outcome.failure = insertion.description();
            // Nothing of the batch is stored, so positions of left-out buyers would mislead the
            // caller. Returning without commit() drops the statements that had already succeeded.
            outcome.taken.clear();
            return outcome;
        }
        QSqlQuery& query = insertion.query();
        const RecordReader<CYuTang> reader(query);
        while (query.next())
            outcome.buyers << reader.read(query);
        query.finish();
    }
    // RETURNING promises no row order, and the callers are promised id order.
    std::sort(outcome.buyers.begin(), outcome.buyers.end(),
              [](const CYuTang& a, const CYuTang& b) { return a.YuTangId < b.YuTangId; });

    const ChangeMessage change = BuyersAdded{outcome.buyers};
    // When all buyers were left out there is nothing to publish, so the commit carries no log
    // entry and the sink is not called below.
    if (!transaction.commit(outcome.buyers.isEmpty() ? std::nullopt : LogEntry::of(change))) {
        outcome.failure = transaction.description();
        outcome.buyers.clear();
        outcome.taken.clear();
        return outcome;
    }
    outcome.stored = true;
    if (!outcome.buyers.isEmpty()) {
        if (ChangeSink* sink = ChangeSink::installed())
            sink->take(change);
    }
    return outcome;
}

std::optional<YuTangList> read(DatabaseConnection& connection, qint32 account, qint32 first, qint32 last)
{
    Statement select(connection,
                     QStringLiteral("SELECT %1 FROM YuTang WHERE SortId = ? AND YuTangId BETWEEN ? AND ? "
                                    "ORDER BY YuTangId")
                         .arg(recordTable<CYuTang>().columnList(connection.backend())),
                     {account, first, last});
    // Nothing means the select failed; an empty list means the range holds no buyers of this
    // account.
    if (!select.exec())
        return std::nullopt;
    YuTangList buyers;
    QSqlQuery& query = select.query();
    const RecordReader<CYuTang> reader(query);
    while (query.next())
        buyers << reader.read(query);
    return buyers;
}

} // namespace BuyerBatch
