#include "store/SchemaCheck.h"

#include "platform/Prompter.h"
#include "store/AccessControl.h"
#include "store/DatabaseConnection.h"
#include "store/Schema.h"
#include "store/SqliteJournal.h"

#include <QMutex>
#include <optional>
#include <utility>

namespace {

QMutex deferredMutex;
std::optional<QString> deferredVersion;

} // namespace

namespace SchemaCheck {

bool run(DatabaseConnection& connection, const QString& programVersion)
{
    QSqlDatabase& db = connection.database();
    // The journal mode stays with the file, so once a start is enough to set it or to
    // say that it cannot be set.
    if (connection.backend() == Backend::Sqlite) {
        if (const std::optional<QString> warning = SqliteJournal::useWriteAheadLog(db))
            prompt(*warning);
    }
    std::optional<QString> error = Schema::ensure(db, connection.backend(), programVersion);
    // A shared server's tables come with what keeps its accounts apart.
    if (!error && connection.backend() == Backend::Postgres && !AccessControl::installed(connection))
        error = AccessControl::install(connection);
    if (error) {
        prompt(QStringLiteral("创建数据表失败!\r\n错误信息:%1").arg(*error));
        return false;
    }
    return true;
}

void deferToNextConnection(const QString& programVersion)
{
    QMutexLocker lock(&deferredMutex);
    deferredVersion = programVersion;
}

void runIfDeferred(DatabaseConnection& connection)
{
    std::optional<QString> version;
    {
        QMutexLocker lock(&deferredMutex);
        version = std::exchange(deferredVersion, std::nullopt);
    }
    if (version)
        run(connection, *version);
}

} // namespace SchemaCheck
