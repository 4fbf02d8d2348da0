#pragma once

#include <QByteArray>
#include <optional>

class DatabaseConnection;

// What the server says of a local copy before the copy is shown: whether it is of the
// account the database holds now, at a position its change log reached. One round trip
// each, under the account's own login.
namespace LocalCopyServer {

// The account's mark (LocalCopy::mark): the digest of the channel the database made with
// the account. Nothing when it cannot be read, or the database is no server.
std::optional<QByteArray> markOf(DatabaseConnection& connection, qint32 account);

enum class Verdict {
    Usable,  // the account's, at a position of its log
    Foreign, // another account of that name, or a position the log never reached
    Unknown, // the server could not be asked
};
Verdict check(DatabaseConnection& connection, qint32 account, const QByteArray& mark, qint64 position);

} // namespace LocalCopyServer
