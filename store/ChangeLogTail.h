#pragma once

#include "store/PeerChange.h"

#include <optional>
#include <vector>

class DatabaseConnection;

// The newest entries of an account's change log, read by a client that was away: each as
// the notice that would have named its row, so the client reads the rows as they are now
// and follows them as it follows notices. The log is the account's own (row-level
// security), so nothing in it is another client's word about another account.
namespace ChangeLogTail {

// The account's newest position, 0 for an empty log; nothing when it cannot be read.
std::optional<qint64> newestPosition(DatabaseConnection& connection, qint32 account);

struct Missed {
    qint64 position;
    PeerChange::Received notice;
};
// The entries after position, oldest first, up to limit; nothing when they cannot be read,
// when there are more, or when the log no longer reaches back to position (pruned).
std::optional<std::vector<Missed>> after(DatabaseConnection& connection, qint32 account, qint64 position,
                                         int limit);

} // namespace ChangeLogTail
