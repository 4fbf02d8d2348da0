#pragma once

#include "store/ChangeMessages.h"

#include <QByteArray>
#include <QString>
#include <optional>

class DatabaseConnection;

// A notice of a change another client of the same account made on a PostgreSQL server:
// the client that made it, the account, the change message's number and the id of the
// row changed, as a JSON text. It carries no record: whoever hears it reads the row itself
// (PeerRow), so a notice anybody could send tells a client at most which row to read
// again. Clients of the embedded database are alone and publish nothing.
namespace PeerChange {

// The identity of this client: every notice it publishes carries it, and its listener
// skips notices that carry it, since the client has already applied its changes locally.
// Random per process; a test that plays two clients in one process sets it per client.
QString thisClient();
void setThisClient(const QString& id);

// The channel of an account's notices: a random name in the account's row of AccountLock,
// which only the account's own logins can read, so no other login can listen to the
// account's notices or send it any. kNewChannel makes one; kChannelOfAccount is the name,
// in a statement that binds the account's id.
inline const QString kNewChannel = QStringLiteral("('quorvane_' || md5(random()::text || clock_timestamp()::text))");
inline const QString kChannelOfAccount =
    QStringLiteral("(SELECT Channel FROM AccountLock WHERE SortId = CAST(? AS integer))");
// Reads the account's channel on one of its connections, making the account's row first
// if it has none; nothing when it cannot be read or is not a name this program made.
std::optional<QString> channelOf(DatabaseConnection& connection, qint32 account);

// A notice is a handful of numbers and a client id; a longer text is none.
inline constexpr qsizetype kPayloadLimit = 512;

// The text that publishes one change of the logged-in account by this client: the change
// message's number and the id of its row, or for a batch of buyers the range of its ids
// and its size.
QByteArray encode(const ChangeMessage& change);
// The same for a change of one row without the id of its row, for the server to put in
// once it has written the row.
QByteArray encodeWithoutId(const ChangeMessage& change);

// What a received text turned into.
struct Received {
    enum Kind {
        Change,   // a change of another client: read its row and follow it
        OwnChange // this client's own change, applied already
    };
    Kind kind = Change;
    // The number of the change message (WM_*); it names the table of the row. Set for Change.
    int message = 0;
    // The id of the row changed; for a batch of buyers its first id.
    qint32 id = 0;
    // A batch of buyers travels as the range of its ids and its size.
    struct BuyerRange {
        qint32 first;
        qint32 last;
    };
    std::optional<BuyerRange> buyers;
    // The transaction that made the change, when the text names it.
    std::optional<quint64> xid;
};

// Reads a received text for the given account. Nothing, with the reason in why, for a
// text that is malformed or too long, of an unknown or reserved message, or of another
// account.
std::optional<Received> decode(const QByteArray& payload, qint32 account, const QString& ownClient, QString* why);

} // namespace PeerChange
