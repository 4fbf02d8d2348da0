#pragma once

#include "store/PeerRow.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class DatabaseConnection;
typedef struct pg_conn PGconn;

// The entries of an account's change log after a position, with the rows they name as the
// database holds them now, read by a client that heard the account has news or was away.
// The log is the account's own (row-level security), so nothing in it is another
// account's word, and a wake-up nobody should have sent costs one read of an empty tail.
namespace ChangeLogTail {

// The account's newest position, 0 for an empty log; nothing when it cannot be read.
std::optional<qint64> newestPosition(DatabaseConnection& connection, qint32 account);

struct Tail {
    // The changes after the position, oldest first, each with the row (or the buyers of a
    // batch) as of the read; the changes this client made itself are left out.
    std::vector<PeerRow> changes;
    qint64 upTo = 0;   // the newest position read
    bool more = false; // the log goes on after upTo
};

// Reads up to limit entries after position and the rows they name, in one round trip and
// as of one moment. Nothing when they cannot be read, when the log no longer reaches back
// to position, has a gap or ends before it, or names a table this program does not know:
// the client's copies can then no longer be told complete.
std::optional<Tail> read(PGconn* connection, qint32 account, qint64 position, int limit, const QString& ownClient);

enum class Followed {
    Done,         // every change up to the log's newest position
    Unfollowable, // the log cannot tell what came after the position, or a load is faster
    Lost          // the connection went
};
// Follows the log after *position in reads of a thousand, one round trip each, handing
// every change to take in the log's order and moving *position on past what it read.
// Past twenty reads a load is faster.
Followed follow(PGconn* connection, qint32 account, qint64* position, const QString& ownClient,
                const std::function<void(PeerRow&&)>& take);

} // namespace ChangeLogTail
