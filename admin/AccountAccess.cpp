/*
 * Carries out the administrator's commands for login roles and passwords, and turns each outcome
 * into an exit code. Failures and refusals go through prompt(), while success is written to the
 * given stream. The backend decides the path: role work is for PostgreSQL, and only the password
 * reset also has a branch for SQLite. The roles and functions must be installed before the lobby
 * can be granted, which createLobby() checks.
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

namespace AccountAccess {

std::optional<QString> roleNameProblem(const QString& role)
{
    // One leading character plus up to 62 more gives the 63 that PostgreSQL keeps of a name.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (plainName.match(role).hasMatch())
        return std::nullopt;
    return QStringLiteral("Refused role name \"%1\": use 1 to 63 lower-case letters, digits and underscores, "
                          "not starting with a digit.")
        .arg(printable(role));
}

int install(DatabaseConnection& connection, QTextStream& out)
{
    // Having nothing to do counts as success, so the same call can be made on either backend.
    if (connection.backend() != Backend::Postgres)
        return kDone;
    if (const std::optional<QString> error = AccessControl::install(connection)) {
        // The hint depends on the server's English wording; an error in other words is shown as it
        // came.
        prompt(error->contains(QLatin1String("permission denied to create role"))
                   ? QStringLiteral("%1\nThe tables' owner needs the right to create roles (ALTER ROLE ... CREATEROLE).")
                         .arg(*error)
                   : *error);
        return kFailed;
    }
    QString error;
    const QStringList given = AccessControl::giveAccountsRoles(connection, &error);
    // Failure is told by the error text alone, because an empty list also means that no account
    // needed a role.
    if (!error.isEmpty()) {
        prompt(error);
        return kFailed;
    }
    out << "Accounts are kept apart by login roles, row-level security and the login functions.\n";
    if (!given.isEmpty()) {
        QStringList names;
        for (const QString& name : given)
            names << printable(name);
        out << "Gave login roles to " << given.size() << " account(s): " << names.join(QStringLiteral(", "))
            << ".\nEach keeps its password: the first login with it sets the role's password.\n";
    }
    return kDone;
}

int createLobby(DatabaseConnection& connection, const QString& role, QTextStream& out)
{
    if (connection.backend() != Backend::Postgres) {
        prompt(QStringLiteral("An embedded SQLite database has no logins: there is no lobby to create."));
        return kRefused;
    }
    if (!AccessControl::installed(connection)) {
        prompt(QStringLiteral("The login functions are missing: run create-tables with the owner's login first."));
        return kFailed;
    }
    if (const std::optional<QString> error = AccessControl::grantLobby(connection, role)) {
        prompt(*error);
        // The exit code depends on how grantLobby() words its error. Rewording that message would
        // turn a refusal into a failure.
        return error->startsWith(QLatin1String("There is no role")) ? kRefused : kFailed;
    }
    out << "Granted " << role
        << " the lobby's rights: connect, and call the login window's functions (version, announcement,\n"
           "  account look-up, registration, first login of an older account). It reads no table.\n";
    return kDone;
}

int resetPassword(DatabaseConnection& connection, const QString& account, const QString& password, QTextStream& out)
{
    // The same bounds as in registration, checked before the database is asked: 6 and 20
    // characters pass, 5 and 21 do not.
    if (password.size() < 6 || password.size() > 20) {
        prompt(QStringLiteral("Refused: a password has 6 to 20 characters."));
        return kRefused;
    }
    // On success this has set g_nSortId, which both branches below use to name the account.
    if (const std::optional<int> refused = chooseAccount(connection, account))
        return *refused;
    if (connection.backend() == Backend::Postgres) {
        if (const std::optional<QString> error = AccessControl::setPassword(connection, g_nSortId, password)) {
            prompt(*error);
            return kFailed;
        }
    } else {
        const std::optional<QString> hashed = PasswordHashes::hash(password);
        // If hashing failed, the statement is built with a null value but never run, because the
        // test below stops at !hashed. The message then names hashing and not the database.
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
