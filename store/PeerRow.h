#pragma once

#include "store/DatabaseConnection.h"
#include "store/PeerChange.h"
#include "store/Records.h"

#include <optional>
#include <variant>

// The row a notice of another client named, as the listener then read it on its own
// connection, under the account's own login: the row's id and the row as the database now
// holds it, or nothing when the account has no such row. What changed is told by the row
// itself, never by the notice, which only names the table and the id.
template <typename Record>
struct RowNow {
    using RecordType = Record;

    qint32 id = 0;
    std::optional<Record> row;
};

// The buyers of a batch, as read in the range of ids the notice named.
struct BuyersNow {
    YuTangList buyers;
};

// One alternative per table, in the order of the change messages (ChangeMessage).
using PeerRowState = std::variant<RowNow<CYuTang>, RowNow<CGuiShuWeiXin>, RowNow<CDianPu>, RowNow<CHuoHao>,
                                  RowNow<CGuanJianZi>, RowNow<CRenWu>, RowNow<CFenZu>, RowNow<CDuanYu>, BuyersNow>;

struct PeerRow {
    PeerRowState state;
    // The transaction that made the change, by which a client that loaded tells whether
    // its load saw it.
    std::optional<quint64> xid;
};

namespace PeerRows {

// Reads the row (or the batch) a notice of the account named. Nothing when the read
// failed, or a batch holds fewer or more buyers than the notice counted: the client's
// copies can then no longer be told complete.
std::optional<PeerRow> read(DatabaseConnection& connection, qint32 account, const PeerChange::Received& notice);

} // namespace PeerRows
