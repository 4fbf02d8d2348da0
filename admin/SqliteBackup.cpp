#include "admin/SqliteBackup.h"

#include "admin/ExitCode.h"
#include "platform/Prompter.h"
#include "store/SqliteCopy.h"
#include "store/TlsRequirement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Whether target names the database file or one of the files SQLite keeps beside it,
// which a backup renamed over them would damage.
bool isPartOfDatabase(const QString& source, const QString& target)
{
    // The target need not exist yet: its folder names the place.
    const QFileInfo targetInfo(target);
    const QString folder = QFileInfo(targetInfo.absolutePath()).canonicalFilePath();
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    if (folder.isEmpty() || canonicalSource.isEmpty())
        return false;
    const QString canonicalTarget = QDir(folder).filePath(targetInfo.fileName());
    for (const QLatin1String suffix :
         {QLatin1String(""), QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")}) {
        if (canonicalTarget == canonicalSource + suffix)
            return true;
    }
    return false;
}

} // namespace

int backUpSqlite(const QString& source, const QString& target, QTextStream& out)
{
    if (target.isEmpty()) {
        prompt(QStringLiteral("No backup file named."));
        return kRefused;
    }
    if (isPartOfDatabase(source, target)) {
        prompt(
            QStringLiteral("The backup file %1 is the database itself or a file SQLite keeps beside it.").arg(target));
        return kRefused;
    }
    if (QFileInfo(target).isDir()) {
        prompt(QStringLiteral("The backup file %1 is a folder.").arg(target));
        return kRefused;
    }
    if (!QFileInfo::exists(source)) {
        prompt(QStringLiteral("There is no database file %1.").arg(source));
        return kFailed;
    }

    QString error;
    const SqliteCopy::Handle from = SqliteCopy::open(source, SQLITE_OPEN_READONLY, &error);
    if (!from) {
        prompt(QStringLiteral("Could not open %1: %2").arg(source, error));
        return kFailed;
    }
    const QFileInfo targetInfo(target);
    QTemporaryFile partial(targetInfo.absoluteDir().filePath(targetInfo.fileName() + QStringLiteral(".XXXXXX")));
    if (!partial.open()) {
        prompt(QStringLiteral("Could not write beside %1: %2").arg(target, partial.errorString()));
        return kFailed;
    }
    partial.close();
    std::optional<int> pages;
    {
        const SqliteCopy::Handle to = SqliteCopy::open(partial.fileName(), SQLITE_OPEN_READWRITE, &error);
        if (to)
            pages = SqliteCopy::copy(from.get(), to.get(), &error);
        if (!pages) {
            prompt(QStringLiteral("Backup of %1 failed: %2").arg(source, error));
            return kFailed;
        }
    }
    // rename() replaces an older backup in one step; the temporary file is removed by its
    // owner only when the rename failed.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        prompt(QStringLiteral("Could not rename the backup to %1: %2")
                   .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        return kFailed;
    }
    partial.setAutoRemove(false);
    out << "Backed up " << source << " to " << target << " (" << *pages << " pages, " << QFileInfo(target).size()
        << " bytes).\n";
    return kDone;
}

QString postgresBackupAdvice(const ConnectionSettings& settings, const QString& target)
{
    // Quoted for a POSIX shell, so that the line can be pasted as it is.
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    QStringList dump;
    // pg_dump is held to what every connection of the program is held to.
    if (TlsRequirement(settings).required()) {
        dump << QStringLiteral("PGSSLMODE=verify-full") << QStringLiteral("PGSSLROOTCERT=") + quoted(settings.caFile)
             << QStringLiteral("PGCHANNELBINDING=require");
    }
    dump << QStringLiteral("pg_dump");
    // A standby serves a dump as well as the primary does: any host of the list will do.
    if (const QString hosts = settings.hostList(); !hosts.isEmpty())
        dump << QStringLiteral("--host=") + quoted(hosts);
    if (const QString ports = settings.portList(); !ports.isEmpty())
        dump << QStringLiteral("--port=") + ports;
    if (!settings.loginName.isEmpty())
        dump << QStringLiteral("--username=") + quoted(settings.loginName);
    const QString file = quoted(target.isEmpty() ? QStringLiteral("quorvane.dump") : target);
    const QString database = quoted(settings.catalog);
    dump << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file << database;
    return QStringLiteral("A PostgreSQL database is backed up with PostgreSQL's own tools, while clients use it; "
                          "nothing was written. For example:\n"
                          "  %1\n"
                          "(pg_dump asks for the password, or reads it from ~/.pgpass.) "
                          "Restore into a new, empty database with:\n"
                          "  pg_restore --dbname=%2 %3\n"
                          "Logins and their passwords belong to the server: pg_dumpall --roles-only keeps them.")
        .arg(dump.join(u' '), database, file);
}
