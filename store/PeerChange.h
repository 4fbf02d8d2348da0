#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;

// How the clients of one account on a PostgreSQL server hear of each other's changes. Every
// change is an entry of the account's change log; after it commits, its client wakes the
// account's other clients with an empty notice on the account's channel, and they read the
// log after the last position they know. A notice says nothing but that there is news, so
// a lost one costs nothing the next read does not make good, and a forged one a read of an
// empty tail. Clients of the embedded database are alone and wake nobody.
namespace PeerChange {

// The identity of this client: the operation id of each of its changes begins with it, so
// its listener can leave out of the log what the client has already applied locally.
// Random per process; a test that plays two clients in one process sets it per client.
QString thisClient();
void setThisClient(const QString& id);

// A new operation id of this client: the client, then a random part.
QString newOperation();
// Whether the operation id is one that client made.
bool madeBy(const QString& operation, const QString& client);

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

// The statement that wakes the account's other clients, binding the account's id. Sent
// outside the change's transaction, after it committed: a notification queue that is full
// fails the notice, never the change.
inline const QString kWakeUp = QStringLiteral("SELECT pg_notify(%1, '')").arg(kChannelOfAccount);

} // namespace PeerChange
