#include "store/ChangeLog.h"

#include "store/CShuJuKu.h"
#include "store/PeerChange.h"
#include "store/Statement.h"
#include "version/ProgramVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace ChangeLog {

namespace {

// The columns a client supplies; the position and the time are the database's.
const QString kWrittenColumns =
    QStringLiteral("SortId, Kind, TableName, FirstId, LastId, Client, Machine, Summary, Operation");

// Which program of which version wrote: the operators' client, the administrator's tool.
// Looked up once: the user's name may come from a directory service.
const QString& client()
{
    static const QString name = [] {
        const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
        const QString program = path.isEmpty() ? QCoreApplication::applicationName() : QFileInfo(path).fileName();
        return program + u' ' + programVersion();
    }();
    return name;
}

const QString& machine()
{
    static const QString name = [] {
        const passwd* user = getpwuid(geteuid());
        const QString login = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
        return login + u'@' + QSysInfo::machineHostName();
    }();
    return name;
}

} // namespace

QString createStatement(Backend backend)
{
    if (backend == Backend::Postgres)
        return QStringLiteral(
            "CREATE TABLE IF NOT EXISTS ChangeLog (SortId integer NOT NULL, Position bigint NOT NULL, "
            "Kind text NOT NULL, TableName text NOT NULL, FirstId integer NOT NULL, LastId integer NOT NULL, "
            "Client text NOT NULL DEFAULT '', Machine text NOT NULL DEFAULT '', "
            "ChangedAt timestamptz NOT NULL DEFAULT now(), Summary text NOT NULL DEFAULT '', "
            "Operation text NOT NULL DEFAULT '', PRIMARY KEY (SortId, Position))");
    // The time as UTC text, which sorts and compares as the time does.
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ChangeLog (SortId INTEGER NOT NULL, Position INTEGER NOT NULL, "
        "Kind TEXT NOT NULL, TableName TEXT NOT NULL, FirstId INTEGER NOT NULL, LastId INTEGER NOT NULL, "
        "Client TEXT NOT NULL DEFAULT '', Machine TEXT NOT NULL DEFAULT '', "
        "ChangedAt TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now')), Summary TEXT NOT NULL DEFAULT '', "
        "Operation TEXT NOT NULL DEFAULT '', PRIMARY KEY (SortId, Position)) WITHOUT ROWID");
}

QStringList accessStatements()
{
    const QString own = QStringLiteral("SortId = (SELECT quorvane_account())");
    // One block, run after the account function is in place: by create-tables, and by the
    // upgrade of a server that has it already.
    return {QStringLiteral("DO $do$ BEGIN IF to_regprocedure('quorvane_account()') IS NULL THEN RETURN; END IF; "
                           "REVOKE ALL ON TABLE ChangeLog FROM PUBLIC; "
                           "ALTER TABLE ChangeLog ENABLE ROW LEVEL SECURITY; "
                           "DROP POLICY IF EXISTS account_rows ON ChangeLog; "
                           "CREATE POLICY account_rows ON ChangeLog USING (%1) WITH CHECK (%1); "
                           // The position is taken under the account's lock row, which the writing
                           // transaction holds from here until it ends: no later entry of the account
                           // can be committed before this one. An entry for another account is refused
                           // before its lock row is touched, so that no failed insert can hold another
                           // account's turn. The tables' owner writes for any account (import-buyers).
                           "CREATE OR REPLACE FUNCTION quorvane_log_position() RETURNS trigger LANGUAGE plpgsql "
                           "SECURITY DEFINER AS $fn$ BEGIN "
                           "IF NEW.SortId IS DISTINCT FROM quorvane_account() AND NOT pg_catalog.pg_has_role("
                           "session_user, (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID), 'MEMBER') "
                           "THEN RAISE EXCEPTION USING ERRCODE = '42501', "
                           "MESSAGE = 'an account writes only its own change log'; END IF; "
                           "INSERT INTO AccountLock AS l (SortId, LastPosition) VALUES (NEW.SortId, 1) "
                           "ON CONFLICT (SortId) DO UPDATE SET LastPosition = l.LastPosition + 1 "
                           "RETURNING l.LastPosition INTO NEW.Position; "
                           "NEW.ChangedAt := pg_catalog.now(); RETURN NEW; END $fn$; "
                           // pg_temp last: a caller's temporary objects never stand in for the tables.
                           "EXECUTE format('ALTER FUNCTION quorvane_log_position() SET search_path = %I, pg_temp', "
                           "current_schema()); "
                           "REVOKE ALL ON FUNCTION quorvane_log_position() FROM PUBLIC; "
                           "DROP TRIGGER IF EXISTS numbered ON ChangeLog; "
                           "CREATE TRIGGER numbered BEFORE INSERT ON ChangeLog FOR EACH ROW "
                           "EXECUTE FUNCTION quorvane_log_position(); "
                           // Rights on columns only, as on AccountLock: LOCK TABLE asks for rights on
                           // the table.
                           "EXECUTE format('GRANT SELECT (SortId, Position, Kind, TableName, FirstId, LastId, Client, "
                           "Machine, ChangedAt, Summary, Operation), INSERT (%2) ON TABLE ChangeLog TO %I', "
                           "quorvane_role_prefix() || '_operators'); END $do$")
                .arg(own, kWrittenColumns)};
}

bool append(DatabaseConnection& connection, const LogEntry& entry, QString* failure)
{
    // The operation id tells this client's listener that the change is its own.
    const QString operation = entry.operation.isEmpty() ? PeerChange::newOperation() : entry.operation;
    const QVariantList values{g_nSortId, entry.kind, entry.table,   entry.firstId, entry.lastId,
                              client(),  machine(),  entry.summary, operation};
    // The embedded database has one writer at a time (BEGIN IMMEDIATE), and entries are
    // pruned from the oldest: the next position is the account's last plus one.
    Statement insertion(
        connection,
        connection.backend() == Backend::Postgres
            ? QStringLiteral("INSERT INTO ChangeLog (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kWrittenColumns)
            : QStringLiteral("INSERT INTO ChangeLog (%1, Position) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "coalesce(max(Position), 0) + 1 FROM ChangeLog WHERE SortId = ?")
                  .arg(kWrittenColumns),
        connection.backend() == Backend::Postgres ? values : values + QVariantList{g_nSortId});
    if (insertion.exec())
        return true;
    *failure = insertion.description();
    return false;
}

QString appendForWritten(const LogEntry& entry, const QString& idColumn, QVariantList* values)
{
    *values << g_nSortId << entry.kind << entry.table << client() << machine() << entry.summary << entry.operation;
    return QStringLiteral("INSERT INTO ChangeLog (%1) SELECT CAST(? AS integer), CAST(? AS text), CAST(? AS text), "
                          "written.%2, written.%2, CAST(? AS text), CAST(? AS text), CAST(? AS text), "
                          "CAST(? AS text) FROM written")
        .arg(kWrittenColumns, idColumn);
}

} // namespace ChangeLog
