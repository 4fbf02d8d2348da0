#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class DatabaseConnection;

// How a shared PostgreSQL server keeps accounts apart by itself. Each account logs in as a
// login role of its own, whose password is the account's password (the server keeps its
// SCRAM verifier); the roles are members of the database's operator group, which may read
// and write rows of the data tables, where row-level security lets each role reach only
// its own account's rows, and may read no secret column of the account table. Before the
// login, clients connect with a lobby login that may only call the functions the login
// window needs. Registration, the first login of an account made before the roles and the
// announcement and version reads run in functions owned by the tables' owner. The embedded
// database has one user and none of this.
namespace AccessControl {

// Whether the functions, roles and policies are in place.
bool installed(DatabaseConnection& connection);

// The table of the accounts' locks, with the rights that let each account's roles lock
// their own row and no other; the policy and rights follow once the functions are in place.
// Idempotent.
QStringList accountLockStatements();

// Installs, or installs again, the operator group, the account-to-role table, the
// functions, the policies and the rights, in one transaction; idempotent. Needs the
// tables' owner with the right to create roles. Nothing on success, else the server's
// description.
std::optional<QString> install(DatabaseConnection& connection);

// Gives every account without a login role one, after replacing the clear-text secrets
// older clients stored with hashes. A new role has no password: the account's first
// login proves its password against the stored hash and sets it. Answers the names of the
// accounts that got a role, or the failure in error.
QStringList giveAccountsRoles(DatabaseConnection& connection, QString* error);

// Gives an existing role the lobby's rights (connect, and call the login window's
// functions), and no more.
std::optional<QString> grantLobby(DatabaseConnection& connection, const QString& role);

// Sets an account's password: the role's verifier, made here from the clear text.
std::optional<QString> setPassword(DatabaseConnection& connection, qint32 account, const QString& password);

// The login role of an account; nothing when it has none.
std::optional<QString> roleOf(DatabaseConnection& connection, qint32 account);

} // namespace AccessControl
