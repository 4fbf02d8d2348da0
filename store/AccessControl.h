#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

// Sessions one account's role may hold: several clients of the account, each with its
// window's connection and its listener, but never all of the server's.
constexpr int kAccountConnections = 20;
// Sessions of a lobby: the logins and registrations of a team starting at once.
constexpr int kLobbyConnections = 50;
// Registrations through the lobby, each a new role of the server: a team signing up on
// its first morning, but not a flood.
constexpr int kRegistrationsPerMinute = 10;
constexpr int kRegistrationsPerDay = 200;

// The name of an account's login role on a shared server, as the server names it: from
// the database's name and the account's name exactly as typed.
QString roleNameOf(const QString& catalog, const QString& account);

// Whether the functions, roles and policies are in place: the newest function stands for
// all of them.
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

// The tables only the owner's functions read and write: misses of claims, the server's
// settings (whether registration is open) and the lobby logins. Idempotent statements,
// also an upgrade step of older databases.
QStringList ownerTables();

// What giveAccountsRoles did: the accounts that got a role, and those whose old password
// cannot be claimed (empty, or kept in clear text by an older client, which any copy of
// the database gives away) and that log in only after the administrator sets a new one.
struct GivenRoles {
    QStringList roles;
    QStringList needNewPassword;
};

// Gives every account without a login role one, after replacing the clear-text secrets
// older clients stored with hashes. A new role has no password: the account's first
// login proves its password against the stored hash and sets it. Answers what it did, or
// the failure in error.
GivenRoles giveAccountsRoles(DatabaseConnection& connection, QString* error);

// Why an owner that may create roles must not install beside other teams: on servers
// before PostgreSQL 16 such an owner may change every role of the server, also the
// account roles of another database's team. Nothing when the owner is a superuser (the
// server is its own), when the server limits it to its own roles, or when there are no
// other teams' account roles. A failure to look is answered in error.
std::optional<QString> otherTeamsAtRisk(DatabaseConnection& connection, QString* error);

// Gives a plain login role (no attribute beyond LOGIN, a member of nothing, owning
// nothing, not an account's role nor the owner) the lobby's rights (connect, and call
// the login window's functions) and no more, limits its sessions and clears the session
// defaults it may have given itself.
std::optional<QString> grantLobby(DatabaseConnection& connection, const QString& role);

// A lobby's session defaults that the lobby can set for itself and that every operator's
// login would then run with; reset when found.
struct LobbySettings {
    QString role;
    QStringList reset; // "name=value" as the role had them
    QStringList kept;  // what only a superuser may set, left as the server's administrator set it
};
// Looks at every lobby create-lobby granted and resets what it finds; the failure in error.
std::vector<LobbySettings> repairLobbies(DatabaseConnection& connection, QString* error);

// Opens or closes registration through the lobby; the administrator adds accounts anyway.
std::optional<QString> setRegistrationOpen(DatabaseConnection& connection, bool open);

// Sets an account's password: the role's verifier, made here from the clear text.
std::optional<QString> setPassword(DatabaseConnection& connection, qint32 account, const QString& password);

// The login role of an account; nothing when it has none.
std::optional<QString> roleOf(DatabaseConnection& connection, qint32 account);

} // namespace AccessControl
