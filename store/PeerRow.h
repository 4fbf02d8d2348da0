#pragma once

#include "store/Records.h"

#include <optional>
#include <variant>

// A row the account's change log named, as the listener then read it on its own
// connection, under the account's own login: the row's id and the row as the database now
// holds it, or nothing when the account has no such row. What changed is told by the row
// itself, never by the log, which only names the table and the id.
template <typename Record>
struct RowNow {
    using RecordType = Record;

    qint32 id = 0;
    std::optional<Record> row;
};

// The buyers of a batch, as read in the range of ids its entry named.
struct BuyersNow {
    YuTangList buyers;
};

// One alternative per table, in the order of the change messages (ChangeMessage).
using PeerRowState = std::variant<RowNow<CYuTang>, RowNow<CGuiShuWeiXin>, RowNow<CDianPu>, RowNow<CHuoHao>,
                                  RowNow<CGuanJianZi>, RowNow<CRenWu>, RowNow<CFenZu>, RowNow<CDuanYu>, BuyersNow>;

struct PeerRow {
    PeerRowState state;
    // The position of the change-log entry that named the row, by which a client that
    // loaded tells whether its load saw the change.
    qint64 position = 0;
};
