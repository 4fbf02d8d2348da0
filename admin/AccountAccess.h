#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;
class QTextStream;

// The administrator's side of the login roles that keep a shared server's accounts apart.
namespace AccountAccess {

// Installs (again) the roles, policies and functions, and gives every account without a
// login role one; prints what it did. Nothing on the embedded database.
int install(DatabaseConnection& connection, QTextStream& out);

// Nothing when role is a plain lower-case name, the only kind create-lobby takes;
// otherwise why not.
std::optional<QString> roleNameProblem(const QString& role);

// Gives an existing role the lobby's rights, the only login operator machines store.
int createLobby(DatabaseConnection& connection, const QString& role, QTextStream& out);

// Sets an account's password (its login role's on PostgreSQL, its stored hash on SQLite).
int resetPassword(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out);

} // namespace AccountAccess
