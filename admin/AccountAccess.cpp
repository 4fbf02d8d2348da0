/*
 * Carries out the administrator's account and lobby commands, turning what the store answers into
 * an exit code. Reasons for stopping go out through prompt, while out gets the report of finished
 * work. On PostgreSQL the work is done through AccessControl, and install has to come before
 * createLobby, which looks for the login functions first. resetPassword depends on chooseAccount
 * having put the account's id into the global g_nSortId, and then branches on the backend.
 */
#include "admin/AccountAccess.h"

#include "admin/AccountChoice.h"
#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/AccessControl.h"
#include "store/CShuJuKu.h"
#include "store/DatabaseConnection.h"
#include "store/PasswordHashes.h"
#include "store/SqlText.h"
#include "store/Statement.h"

#include <QRegularExpression>
#include <QTextStream>
#include <QUuid>

namespace AccountAccess {
namespace {

// The lengths the registration window allows.
std::optional<QString> passwordProblem(const QString& password)
{
    // Both ends are allowed: 6 and 20 characters pass, 5 and 21 are refused. size() counts UTF-16
    // units, so a character outside the basic plane counts as two. An empty line read as the
    // password is refused here too.
    if (password.size() < 6 || password.size() > 20)
        return QStringLiteral("Refused: a password has 6 to 20 characters.");
    return std::nullopt;
}

std::optional<QString> newAccountProblem(const QString& account, const QString& password)
{
    // The name is tested first, so when both the name and the password are wrong only the name is
    // reported.
    if (account.size() < 6 || account.size() > 50)
        return QStringLiteral("Refused: an account name has 6 to 50 characters.");
    return passwordProblem(password);
}

} // namespace

std::optional<QString> roleNameProblem(const QString& role)
{
    // One leading letter or underscore plus at most 62 more characters makes the limit of 63.
    // "lobby_1" passes; "1lobby" and "Lobby" do not. Being static, the pattern is compiled once.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (plainName.match(role).hasMatch())
        return std::nullopt;
    return QStringLiteral("Refused role name \"%1\": use 1 to 63 lower-case letters, digits and underscores, "
                          "not starting with a digit.")
        .arg(printable(role));
}

std::optional<int> refuseBesideOtherTeams(DatabaseConnection& connection, bool onlyTeam)
{
    if (connection.backend() != Backend::Postgres || onlyTeam)
        return std::nullopt;
    QString error;
    // An empty result means no risk only if the query worked, so error has to be looked at before
    // risk; in the other order a failed query would let the caller go on.
    const std::optional<QString> risk = AccessControl::otherTeamsAtRisk(connection, &error);
    if (!error.isEmpty()) {
        prompt(error);
        return kFailed;
    }
    if (!risk)
        return std::nullopt;
    prompt(*risk);
    return kRefused;
}

int install(DatabaseConnection& connection, QTextStream& out)
{
    // Answers done rather than refused, because create-tables ends with this call on both backends
    // and must succeed on SQLite.
    if (connection.backend() != Backend::Postgres)
        return kDone;
    if (const std::optional<QString> error = AccessControl::install(connection)) {
        // The hint is added only when the error holds the server's own wording for a missing right
        // to create roles; any other error is printed as it came.
        prompt(error->contains(QLatin1String("permission denied to create role"))
                   ? QStringLiteral("%1\nThe tables' owner needs the right to create roles (ALTER ROLE ... CREATEROLE).")
                         .arg(*error)
                   : *error);
        return kFailed;
    }
    QString error;
    const AccessControl::GivenRoles given = AccessControl::giveAccountsRoles(connection, &error);
    if (!error.isEmpty()) {
        prompt(error);
        return kFailed;
    }
    out << "Accounts are kept apart by login roles, row-level security and the login functions.\n";
    const auto names = [](const QStringList& accounts) {
        QStringList shown;
        for (const QString& name : accounts)
            shown << printable(name);
        return shown.join(QStringLiteral(", "));
    };
    if (!given.roles.isEmpty())
        out << "Gave login roles to " << given.roles.size() << " account(s): " << names(given.roles)
            << ".\nEach keeps a password it chose: the first login with it sets the role's password.\n";
    if (!given.needNewPassword.isEmpty())
        out << given.needNewPassword.size() << " account(s) had an empty password or one kept in clear text, which "
            << "nobody may claim: " << names(given.needNewPassword)
            << ".\nThey log in after reset-password gives each a new one.\n";
    // The lobby check comes last and its exit code becomes the result, so install can still answer
    // kFailed after the roles have been given and reported.
    return repairLobbies(connection, out);
}

int repairLobbies(DatabaseConnection& connection, QTextStream& out)
{
    if (connection.backend() != Backend::Postgres) {
        prompt(QStringLiteral("An embedded SQLite database has no logins: there is no lobby to check."));
        return kRefused;
    }
    QString error;
    const std::vector<AccessControl::LobbySettings> repaired = AccessControl::repairLobbies(connection, &error);
    if (!error.isEmpty()) {
        prompt(error);
        return kFailed;
    }
    for (const AccessControl::LobbySettings& lobby : repaired) {
        if (!lobby.reset.isEmpty())
            out << "The lobby " << lobby.role << " had given itself session defaults every operator's login ran with; "
                << "reset: " << printable(lobby.reset.join(QStringLiteral(", "))) << ".\n";
        if (!lobby.kept.isEmpty())
            out << "Kept the lobby " << lobby.role
                << "'s settings only a superuser may make: " << printable(lobby.kept.join(QStringLiteral(", ")))
                << ".\n";
    }
    return kDone;
}

int setRegistration(DatabaseConnection& connection, const QString& state, QTextStream& out)
{
    if (connection.backend() != Backend::Postgres) {
        prompt(QStringLiteral("An embedded SQLite database has one user: there is no registration to switch."));
        return kRefused;
    }
    // Anything but "on" closes registration. The command line lets only "on" and "off" through
    // before this is called; another caller has to make the same check.
    if (const std::optional<QString> error = AccessControl::setRegistrationOpen(connection, state == u"on")) {
        prompt(*error);
        return kFailed;
    }
    out << (state == u"on" ? "Registration is open: operators register through the lobby.\n"
                           : "Registration is closed: add-account makes the accounts.\n");
    return kDone;
}

int addAccount(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out)
{
    if (const std::optional<QString> problem = newAccountProblem(account, password)) {
        prompt(*problem);
        return kRefused;
    }
    // The security code and the answer nobody knows: a new password is the administrator's.
    const QString unknown = QUuid::createUuid().toString();
    // CShuJuKu is built from the connection's settings, not from the connection itself. The same
    // random text fills two of the secrets, and the remaining fields stay empty.
    const int result =
        CShuJuKu(connection.settings()).Register(account, password, QString(), QString(), unknown, QString(), unknown);
    if (result == CShuJuKu::kAccountTaken) {
        prompt(QStringLiteral("Refused: an account \"%1\" exists.").arg(printable(account)));
        return kRefused;
    }
    if (result != CShuJuKu::kRegistered)
        return kFailed; // the reason has been printed
    out << "Added account " << printable(account) << ".\n";
    return kDone;
}

int createLobby(DatabaseConnection& connection, const QString& role, QTextStream& out)
{
    if (connection.backend() != Backend::Postgres) {
        prompt(QStringLiteral("An embedded SQLite database has no logins: there is no lobby to create."));
        return kRefused;
    }
    // Granting rights on the login functions presupposes that they exist, so their absence ends
    // the command before the role is touched.
    if (!AccessControl::installed(connection)) {
        prompt(QStringLiteral("The login functions are missing: run create-tables with the owner's login first."));
        return kFailed;
    }
    if (const std::optional<QString> error = AccessControl::grantLobby(connection, role)) {
        prompt(*error);
        // The exit code is chosen by how the error text begins: a missing role or a refusal gives
        // kRefused, anything else kFailed. Rewording those messages in AccessControl would
        // silently change the code.
        return error->startsWith(QLatin1String("There is no role")) || error->startsWith(QLatin1String("Refused"))
                   ? kRefused
                   : kFailed;
    }
    out << "Granted " << role
        << " the lobby's rights: connect, and call the login window's functions (version, announcement,\n"
           "  account look-up, registration, first login of an older account). It reads no table, holds at\n"
           "  most "
        << AccessControl::kLobbyConnections
        << " sessions and makes no temporary tables; check-lobby resets what it sets for itself.\n";
    return kDone;
}

int resetPassword(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out)
{
    if (const std::optional<QString> problem = passwordProblem(password)) {
        prompt(*problem);
        return kRefused;
    }
    // The password was checked first, so a bad one leaves g_nSortId as it was. From here on both
    // branches act on the id that chooseAccount set.
    if (const std::optional<int> refused = chooseAccount(connection, account))
        return *refused;
    if (connection.backend() == Backend::Postgres) {
        if (const std::optional<QString> error = AccessControl::setPassword(connection, g_nSortId, password)) {
            prompt(*error);
            return kFailed;
        }
    } else {
        const std::optional<QString> hashed = PasswordHashes::hash(password);
        // If hashing fails the parameter is a null QVariant, but the statement is then never run:
        // !hashed is tested before exec() below and short-circuits it. Keep that order, or the
        // stored hash would be overwritten with NULL.
        Statement update(connection, QStringLiteral("UPDATE YongHu SET MiMa = ? WHERE SortId = ?"),
                         {hashed ? sqlText(*hashed) : QVariant(), g_nSortId});
        if (!hashed || !update.exec()) {
            prompt(hashed ? update.description() : QStringLiteral("hashing the password failed"));
            return kFailed;
        }
    }
    out << "Set the password of account " << g_nSortId << ".\n";
    return kDone;
}

} // namespace AccountAccess
