#include "store/SchemaCheck.h"

#include "platform/Prompter.h"
#include "store/AccessControl.h"
#include "store/ChangeHistory.h"
#include "store/DatabaseBackups.h"
#include "store/DatabaseConnection.h"
#include "store/Schema.h"
#include "store/SchemaVersion.h"
#include "store/SqliteJournal.h"

#include <QDateTime>
#include <QMutex>
#include <optional>
#include <utility>

namespace {

QMutex stateMutex;
std::optional<QString> deferredVersion;
// The check left to a later connection refused the database: nothing may be written to it.
bool refusedLater = false;
QString upgradeNotice;

} // namespace

namespace SchemaCheck {

bool run(DatabaseConnection& connection, const QString& programVersion, bool byAdministrator)
{
    QSqlDatabase& db = connection.database();
    const bool embedded = connection.backend() == Backend::Sqlite;
    // The journal mode stays with the file, so once a start is enough to set it or to
    // say that it cannot be set.
    if (embedded) {
        if (const std::optional<QString> warning = SqliteJournal::useWriteAheadLog(db))
            prompt(*warning);
    }
    QString failure;
    const std::optional<SchemaVersion::Found> found = SchemaVersion::find(connection, &failure);
    if (!found) {
        prompt(QStringLiteral("读取数据库版本失败!\r\n错误信息:%1").arg(failure));
        return false;
    }
    // An embedded database is upgraded by its own program, a shared one by its owner.
    const SchemaVersion::Upgrader upgrader = byAdministrator ? SchemaVersion::Upgrader::Administrator
                                             : embedded      ? SchemaVersion::Upgrader::Program
                                                             : SchemaVersion::Upgrader::Nobody;
    QString backup;
    const auto backUp = [&]() -> std::optional<QString> {
        const DatabaseBackups::Made made = DatabaseBackups::backUp(db.databaseName(), QDateTime::currentDateTime());
        backup = made.file;
        return made.error.isEmpty() ? std::nullopt : std::optional<QString>(made.error);
    };
    const SchemaVersion::Outcome upgraded = SchemaVersion::upgrade(connection, *found, SchemaVersion::steps(), upgrader,
                                                                   embedded ? std::function(backUp) : nullptr);
    if (upgraded.refusal) {
        prompt(*upgraded.refusal);
        return false;
    }
    if (upgraded.to > upgraded.from) {
        QMutexLocker lock(&stateMutex);
        upgradeNotice = QStringLiteral("数据库已从第%1版升级到第%2版").arg(upgraded.from).arg(upgraded.to) +
                        (backup.isEmpty() ? QString() : QStringLiteral(",升级前的备份:%1").arg(backup));
    }
    std::optional<QString> error = Schema::ensure(db, connection.backend(), programVersion);
    // A new database is made at the latest version.
    if (!error && !found->version)
        error = SchemaVersion::record(connection, SchemaVersion::latest(SchemaVersion::steps()));
    // A shared server's tables come with what keeps its accounts apart.
    if (!error && connection.backend() == Backend::Postgres && !AccessControl::installed(connection))
        error = AccessControl::install(connection);
    if (error) {
        prompt(QStringLiteral("创建数据表失败!\r\n错误信息:%1").arg(*error));
        return false;
    }
    // Only the owner of the log removes entries: on a shared server its tool, never a client.
    if (embedded || byAdministrator) {
        QString failure;
        if (!ChangeHistory::prune(connection, ChangeHistory::kKept, &failure))
            prompt(QStringLiteral("清理旧的操作记录失败,操作记录保持原样。\r\n错误信息:%1").arg(failure));
    }
    return true;
}

QString takeUpgradeNotice()
{
    QMutexLocker lock(&stateMutex);
    return std::exchange(upgradeNotice, QString());
}

void deferToNextConnection(const QString& programVersion)
{
    QMutexLocker lock(&stateMutex);
    deferredVersion = programVersion;
    refusedLater = false;
}

bool runIfDeferred(DatabaseConnection& connection)
{
    std::optional<QString> version;
    {
        QMutexLocker lock(&stateMutex);
        if (refusedLater)
            return false;
        version = std::exchange(deferredVersion, std::nullopt);
    }
    if (!version || run(connection, *version))
        return true;
    QMutexLocker lock(&stateMutex);
    refusedLater = true;
    return false;
}

} // namespace SchemaCheck
