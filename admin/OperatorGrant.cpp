/*
 * Grants a PostgreSQL role its rights on the schema's tables. grant() first makes sure of the
 * backend, the role name, the role itself and the tables, then sorts the tables into writable and
 * read-only ones, collects their sequences and runs the statements in one transaction. The helpers
 * pass a failure up through an error string, and grant() alone prints it and picks the exit code.
 * The report follows the commit, so it describes rights that are in force.
 */
#include "admin/OperatorGrant.h"

#include "admin/ExitCode.h"
#include "admin/TerminalText.h"
#include "platform/Prompter.h"
#include "store/DatabaseConnection.h"
#include "store/Schema.h"
#include "store/Statement.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QTextStream>

namespace OperatorGrant {
namespace {

// The version and the announcement are the administrator's: an operator who could write
// them could send every client an update reminder with an address of his own.
bool isReadOnly(const Schema::Table& table)
{
    return table.name == QLatin1String("GengXin") || table.name == QLatin1String("GongGao");
}

// The server's own quoting of the names the statements use, asked for with bound values;
// nothing when the role does not exist.
struct QuotedNames {
    // These go into the SQL text as they are. quote_ident leaves a plain name such as shop alone
    // and puts one such as My Shop into double quotes, so they must not be quoted again.
    QString database;
    QString schema;
    QString role;
};

std::optional<QuotedNames> quotedNames(DatabaseConnection& connection, const QString& role, QString* error)
{
    Statement names(connection,
                    QStringLiteral("SELECT quote_ident(current_database()), quote_ident(current_schema()), "
                                   "quote_ident(rolname) FROM pg_catalog.pg_roles WHERE rolname = ?"),
                    {role});
    if (!names.exec()) {
        *error = names.description();
        return std::nullopt;
    }
    // No row means there is no such role. The error string stays empty, which is how grant() tells
    // this case from a failed query.
    if (!names.query().next())
        return std::nullopt;
    const QSqlQuery& row = names.query();
    return QuotedNames{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

// The sequences that number the rows of the tables, as the server names them.
bool sequences(DatabaseConnection& connection, QStringList* names, QString* error)
{
    // Tables without an id column have no numbering to grant and are passed over.
    for (const Schema::Table& table : Schema::tables()) {
        if (table.idColumn.isEmpty())
            continue;
        // The column name is taken literally; the table name is folded like any identifier.
        Statement sequence(connection, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"),
                           {table.name, table.idColumn.toLower()});
        if (!sequence.exec()) {
            *error = sequence.description();
            return false;
        }
        // The server answers NULL for a column that has no sequence, which is no error; such a
        // table adds nothing. Other answers come back already qualified and quoted as needed,
        // ready for the GRANT.
        if (sequence.query().next() && !sequence.query().isNull(0))
            *names << sequence.query().value(0).toString();
    }
    return true;
}

QStringList missingTables(DatabaseConnection& connection)
{
    // Both sides are compared in lower case because PostgreSQL folds unquoted names: a table
    // created as GengXin is listed as gengxin.
    QSet<QString> present;
    for (const QString& name : connection.database().tables())
        present.insert(name.toLower());
    QStringList missing;
    for (const Schema::Table& table : Schema::tables()) {
        if (!present.contains(table.name.toLower()))
            missing << table.name;
    }
    return missing;
}

// Every statement is made of the server's quoted names and the table names of the schema.
QStringList grantStatements(const QuotedNames& names, const QStringList& rowTables, const QStringList& readTables,
                            const QStringList& sequenceNames)
{
    const QString to = QStringLiteral(" TO ") + names.role;
    // Granting SELECT does not take away rights given earlier, so the REVOKE is what makes a
    // second run remove write access the role had been given on the read-only tables. Both table
    // lists need at least one name, or the statements would not parse.
    QStringList statements{
        QStringLiteral("GRANT CONNECT ON DATABASE ") + names.database + to,
        QStringLiteral("GRANT USAGE ON SCHEMA ") + names.schema + to,
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE ") + rowTables.join(QStringLiteral(", ")) + to,
        QStringLiteral("GRANT SELECT ON TABLE ") + readTables.join(QStringLiteral(", ")) + to,
        QStringLiteral("REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON TABLE ") + readTables.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM ") + names.role,
    };
    // With no sequences the GRANT would name no object and be a syntax error, which would undo the
    // whole transaction.
    if (!sequenceNames.isEmpty())
        statements << QStringLiteral("GRANT USAGE ON SEQUENCE ") + sequenceNames.join(QStringLiteral(", ")) + to;
    return statements;
}

// PostgreSQL's GRANT and REVOKE take part in transactions, so if the third statement fails the
// first two are undone and the role keeps the rights it had.
bool runInOneTransaction(DatabaseConnection& connection, const QStringList& statements, QString* error)
{
    QSqlDatabase& db = connection.database();
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        // GRANT cannot be prepared, and it has no values to bind.
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            // The error text is copied before the rollback, which is a further operation on the
            // same connection.
            db.rollback();
            return false;
        }
    }
    if (db.commit())
        return true;
    *error = db.lastError().text();
    db.rollback();
    return false;
}

} // namespace

std::optional<QString> roleNameProblem(const QString& role)
{
    // One leading letter or underscore and up to 62 more characters give the 63 that the message
    // names. So op_1 is taken, while 1op and Op are refused.
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (plainName.match(role).hasMatch())
        return std::nullopt;
    return QStringLiteral("Refused role name \"%1\": use 1 to 63 lower-case letters, digits and underscores, "
                          "not starting with a digit.")
        .arg(printable(role));
}

int grant(DatabaseConnection& connection, const QString& role, QTextStream& out)
{
    if (connection.backend() != Backend::Postgres) {
        prompt(QStringLiteral("An embedded SQLite database has no logins: there is nothing to grant."));
        return kRefused;
    }
    if (const std::optional<QString> problem = roleNameProblem(role)) {
        prompt(*problem);
        return kRefused;
    }
    QString error;
    const std::optional<QuotedNames> names = quotedNames(connection, role, &error);
    // Tested before names, since names is empty in both cases: a failed query ends with kFailed, a
    // role that does not exist with kRefused.
    if (!error.isEmpty()) {
        prompt(error);
        return kFailed;
    }
    if (!names) {
        prompt(QStringLiteral("There is no role \"%1\" on this server: create it first "
                              "(CREATE ROLE %1 LOGIN PASSWORD '...').")
                   .arg(role));
        return kRefused;
    }
    // Looked up beforehand so that the message can list every missing table and the remedy; the
    // GRANT itself would fail at the first one.
    if (const QStringList missing = missingTables(connection); !missing.isEmpty()) {
        prompt(QStringLiteral("Tables missing (%1): run create-tables with the owner's login first.")
                   .arg(missing.join(QStringLiteral(", "))));
        return kFailed;
    }

    QStringList rowTables;
    QStringList readTables;
    // Each table of the schema lands in exactly one list, so a table added to the schema becomes
    // writable unless isReadOnly() names it.
    for (const Schema::Table& table : Schema::tables())
        (isReadOnly(table) ? readTables : rowTables) << table.name;
    QStringList sequenceNames;
    // If the sequences cannot be read, the transaction is not started. Both steps write to the
    // same error string, so one branch reports either failure.
    if (!sequences(connection, &sequenceNames, &error) ||
        !runInOneTransaction(connection, grantStatements(*names, rowTables, readTables, sequenceNames), &error)) {
        prompt(error);
        return kFailed;
    }
    out << "Granted " << role << " on database " << names->database << ":\n"
        << "  SELECT, INSERT, UPDATE, DELETE on " << rowTables.join(QStringLiteral(", ")) << '\n'
        << "  SELECT only on " << readTables.join(QStringLiteral(", ")) << '\n'
        << "  USAGE on " << sequenceNames.size() << " sequences, on schema " << names->schema
        << ", CONNECT on the database\n";
    return kDone;
}

} // namespace OperatorGrant
