#pragma once

#include <QString>
#include <optional>

class DatabaseConnection;
class QTextStream;

// The administrator's side of the login roles that keep a shared server's accounts apart.
namespace AccountAccess {

// Refuses an owner that could reach other teams' account roles (see
// AccessControl::otherTeamsAtRisk), unless the administrator says the server is the
// team's alone. Nothing on the embedded database or when it may go on.
std::optional<int> refuseBesideOtherTeams(DatabaseConnection& connection, bool onlyTeam);

// Installs (again) the roles, policies and functions, gives every account without a
// login role one and repairs the lobbies' session defaults; prints what it did. Nothing
// on the embedded database.
int install(DatabaseConnection& connection, QTextStream& out);

// Finds the lobbies whose session defaults were changed, resets them and says so.
int repairLobbies(DatabaseConnection& connection, QTextStream& out);

// "on" or "off": whether operators may register through the lobby.
int setRegistration(DatabaseConnection& connection, const QString& state, QTextStream& out);

// Adds an account as registration would, whether registration is open or not; it logs
// in with the password given, and its other secrets are for the administrator to reset.
int addAccount(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out);

// Nothing when role is a plain lower-case name, the only kind create-lobby takes;
// otherwise why not.
std::optional<QString> roleNameProblem(const QString& role);

// Gives an existing role the lobby's rights, the only login operator machines store.
int createLobby(DatabaseConnection& connection, const QString& role, QTextStream& out);

// Sets an account's password (its login role's on PostgreSQL, its stored hash on SQLite).
int resetPassword(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out);

} // namespace AccountAccess
