/*
 * Works out which files belong to a SQLite database and has PrivateFiles create them or narrow
 * their rights; a database without a file of its own succeeds at once.
 */
#include "store/SqliteFiles.h"

#include "platform/PrivateFiles.h"
#include "store/ConnectionSettings.h"

#include <QFileInfo>

namespace SqliteFiles {

namespace {

// A database SQLite keeps in memory, or a temporary one, has no file of its own.
bool hasFile(const QString& database)
{
    return !database.isEmpty() && database != QLatin1String(":memory:");
}

} // namespace

QStringList of(const QString& database)
{
    return {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm")};
}

bool prepare(const QString& database)
{
    if (!hasFile(database))
        return true;
    return PrivateFiles::makeFolder(QFileInfo(database).absolutePath()) && PrivateFiles::makeFile(database);
}

bool restrict(const QString& database)
{
    if (!hasFile(database))
        return true;
    bool done = true;
    const QString folder = QFileInfo(database).absolutePath();
    // QFileInfo compares the locations, not the spelling of the two paths.
    if (QFileInfo(folder) == QFileInfo(QFileInfo(ConnectionSettings::defaultDatabaseFile()).absolutePath()))
        done = PrivateFiles::restrictFolder(folder);
    // The call stands before "&& done" so that every file is tried even after a failure; the other
    // way round, one false would skip the rest.
    for (const QString& file : of(database))
        done = PrivateFiles::restrictFile(file) && done;
    return done;
}

} // namespace SqliteFiles
