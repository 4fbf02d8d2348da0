#include "store/SchemaVersion.h"

#include "store/AccessControl.h"
#include "store/ChangeLog.h"
#include "store/DatabaseConnection.h"
#include "store/PeerChange.h"
#include "store/Statement.h"
#include "store/StatementScript.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SchemaVersion {

namespace {

constexpr int kFirst = 1;

// The tables whose presence makes a database the program's: the accounts and the version
// row, which every version has had.
const QString kOwnTables = QStringLiteral("'yonghu', 'gengxin'");

// The first column of the first row of a statement without values; nothing when it
// failed or returned no row.
std::optional<QVariant> firstValue(DatabaseConnection& connection, const QString& sql, QString* error)
{
    QSqlQuery query(connection.database());
    if (!query.exec(sql)) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return query.value(0);
}

// What records a version, inside the transaction of the step that reached it.
QStringList recording(Backend backend, int version)
{
    // The version is the program's own number: nothing of it comes from outside.
    if (backend == Backend::Sqlite)
        return {QStringLiteral("PRAGMA user_version = %1").arg(version)};
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion (Version integer NOT NULL)"),
            QStringLiteral("GRANT SELECT ON TABLE SchemaVersion TO PUBLIC"),
            QStringLiteral("DELETE FROM SchemaVersion"),
            QStringLiteral("INSERT INTO SchemaVersion (Version) VALUES (%1)").arg(version)};
}

std::optional<QString> inTransaction(DatabaseConnection& connection, const QStringList& statements)
{
    QSqlQuery query(connection.database());
    QString error;
    const QString begin =
        connection.backend() == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (runStatements(query, QStringList{begin} + statements + QStringList{QStringLiteral("COMMIT")}, &error))
        return std::nullopt;
    query.exec(QStringLiteral("ROLLBACK"));
    return error;
}

QString versionText(int version)
{
    return QStringLiteral("第%1版").arg(version);
}

} // namespace

const std::vector<Step>& steps()
{
    static const std::vector<Step> all{
        // The changes of an account take turns on a row of its own instead of a lock key
        // that any login of the server could hold.
        {2, {}, AccessControl::accountLockStatements()},
        // A shared server's tables that only the owner's functions use: the misses of
        // claims of older accounts, the server's settings, the lobby logins. The embedded
        // database has none of them.
        {3, {}, AccessControl::ownerTables()},
        // Every change appends an entry to the account's change log, numbered on a shared
        // server from the account's lock row, which also names the account's channel. There, too, the operators came to hold rights
        // on columns only and to delete through quorvane_delete, which the owner's
        // create-tables installs; a client waits for it.
        {4,
         {ChangeLog::createStatement(Backend::Sqlite)},
         QStringList{QStringLiteral("ALTER TABLE AccountLock ADD COLUMN IF NOT EXISTS LastPosition bigint NOT NULL "
                                    "DEFAULT 0"),
                     QStringLiteral("ALTER TABLE AccountLock ADD COLUMN IF NOT EXISTS Channel text NOT NULL DEFAULT ") +
                         PeerChange::kNewChannel,
                     ChangeLog::createStatement(Backend::Postgres)} +
             ChangeLog::accessStatements()},
    };
    return all;
}

int latest(const std::vector<Step>& steps)
{
    return steps.empty() ? kFirst : steps.back().version;
}

std::optional<Found> find(DatabaseConnection& connection, QString* error)
{
    const bool sqlite = connection.backend() == Backend::Sqlite;
    Found found;
    const std::optional<QVariant> ownTables = firstValue(
        connection,
        sqlite ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) IN (%1)")
                     .arg(kOwnTables)
               : QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class WHERE relkind IN ('r', 'p') AND "
                                "lower(relname) IN (%1) AND pg_catalog.pg_table_is_visible(oid)")
                     .arg(kOwnTables),
        error);
    if (!ownTables)
        return std::nullopt;
    if (ownTables->toInt() == 0) {
        // Another program's file is never made ours by adding tables to it. A team's
        // database may hold what its administrator keeps beside the program's tables.
        if (sqlite) {
            const std::optional<QVariant> others = firstValue(
                connection,
                QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
                error);
            if (!others)
                return std::nullopt;
            found.foreign = others->toInt() > 0;
        }
        return found;
    }
    if (!sqlite) {
        // The table of the version came with the first upgrade of a shared server.
        const std::optional<QVariant> table =
            firstValue(connection, QStringLiteral("SELECT to_regclass('schemaversion') IS NOT NULL"), error);
        if (!table)
            return std::nullopt;
        if (!table->toBool()) {
            found.version = kFirst;
            return found;
        }
    }
    const std::optional<QVariant> recorded = firstValue(
        connection,
        sqlite ? QStringLiteral("PRAGMA user_version") : QStringLiteral("SELECT max(Version) FROM SchemaVersion"),
        error);
    if (!recorded && !error->isEmpty())
        return std::nullopt;
    const int version = recorded ? recorded->toInt() : 0;
    found.version = version > 0 ? version : kFirst;
    return found;
}

std::optional<QString> record(DatabaseConnection& connection, int version)
{
    return inTransaction(connection, recording(connection.backend(), version));
}

Outcome upgrade(DatabaseConnection& connection, const Found& found, const std::vector<Step>& steps, Upgrader upgrader,
                const std::function<std::optional<QString>()>& backUp)
{
    Outcome outcome;
    const int target = latest(steps);
    if (found.foreign) {
        outcome.refusal = QStringLiteral("这个数据库不是Quorvane的:其中有别的数据表,却没有Quorvane的数据表。"
                                         "请选择Quorvane的数据库。");
        return outcome;
    }
    const int version = found.version.value_or(target);
    if (version > target) {
        outcome.refusal = QStringLiteral("数据库的版本(%1)比本程序新(本程序只认识到%2),请更新本程序后再启动。")
                              .arg(versionText(version), versionText(target));
        return outcome;
    }
    if (version == target)
        return outcome;
    if (upgrader == Upgrader::Nobody) {
        outcome.refusal = QStringLiteral("数据库的版本(%1)比本程序需要的(%2)旧。请管理员运行\r\n"
                                         "quorvane-admin create-tables\r\n升级数据库后再启动。")
                              .arg(versionText(version), versionText(target));
        return outcome;
    }
    if (backUp) {
        if (const std::optional<QString> failed = backUp()) {
            outcome.refusal = QStringLiteral("升级数据库前的备份失败,数据库保持原样。\r\n错误信息:%1").arg(*failed);
            return outcome;
        }
    }
    for (const Step& step : steps) {
        if (step.version <= version)
            continue;
        const QStringList& statements = connection.backend() == Backend::Sqlite ? step.sqlite : step.postgres;
        if (const std::optional<QString> failed =
                inTransaction(connection, statements + recording(connection.backend(), step.version))) {
            outcome.refusal = QStringLiteral("数据库升级到%1失败,数据库保持在%2。\r\n错误信息:%3")
                                  .arg(versionText(step.version), versionText(step.version - 1), *failed);
            return outcome;
        }
    }
    outcome.from = version;
    outcome.to = target;
    return outcome;
}

} // namespace SchemaVersion
