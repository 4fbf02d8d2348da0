#include "store/PeerRow.h"

#include "store/BuyerBatch.h"
#include "store/RecordReader.h"
#include "store/RecordTables.h"
#include "store/Statement.h"

namespace PeerRows {

namespace {

template <typename Record>
std::optional<RowNow<Record>> readRow(DatabaseConnection& connection, qint32 account, qint32 id)
{
    const RecordTable<Record>& t = recordTable<Record>();
    Statement select(connection,
                     QStringLiteral("SELECT %1 FROM %2 WHERE SortId = ? AND %3 = ?")
                         .arg(t.columnList(connection.backend()), t.table, t.idColumn),
                     {account, id});
    if (!select.exec())
        return std::nullopt;
    RowNow<Record> now{id, std::nullopt};
    QSqlQuery& query = select.query();
    if (query.next())
        now.row = RecordReader<Record>(query).read(query);
    return now;
}

// The row of the table at index I or later of PeerRowState whose three message numbers
// hold message.
template <size_t I = 0>
std::optional<PeerRowState> readOfKind(DatabaseConnection& connection, qint32 account, int message, qint32 id)
{
    if constexpr (I + 1 >= std::variant_size_v<PeerRowState>) { // the batch, last, is read by its range
        return std::nullopt;
    } else {
        using Record = typename std::variant_alternative_t<I, PeerRowState>::RecordType;
        if (!kChangeNumbers<Record>.holds(message))
            return readOfKind<I + 1>(connection, account, message, id);
        if (std::optional<RowNow<Record>> now = readRow<Record>(connection, account, id))
            return PeerRowState(*now);
        return std::nullopt;
    }
}

} // namespace

std::optional<PeerRow> read(DatabaseConnection& connection, qint32 account, const PeerChange::Received& notice)
{
    if (notice.buyers) {
        const PeerChange::Received::BuyerRange range = *notice.buyers;
        const std::optional<YuTangList> buyers = BuyerBatch::read(connection, account, range.first, range.last);
        if (!buyers)
            return std::nullopt;
        return PeerRow{BuyersNow{*buyers}, notice.xid};
    }
    if (std::optional<PeerRowState> state = readOfKind(connection, account, notice.message, notice.id))
        return PeerRow{*state, notice.xid};
    return std::nullopt;
}

} // namespace PeerRows
