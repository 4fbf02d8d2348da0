/*
 * Opens SQLite files without Qt's driver and copies one database over another. open() returns a
 * handle that closes itself; copy() only borrows its two pointers, which must stay open until it
 * returns.
 */
#include "store/SqliteCopy.h"

#include <QFile>

namespace SqliteCopy {

namespace {

constexpr int kBusyTimeoutMs = 10000;

} // namespace

Handle open(const QString& path, int flags, QString* error)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr);
    // SQLite usually gives a handle even when opening fails, so it is owned before rc is checked
    // and closed on the error path too.
    Handle db(handle);
    if (rc != SQLITE_OK) {
        *error = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    return db;
}

std::optional<int> copy(sqlite3* source, sqlite3* target, QString* error)
{
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(target));
        return std::nullopt;
    }
    // A client that keeps the database locked longer than the busy timeout fails the step.
    const int rc = sqlite3_backup_step(backup, -1);
    // Read before the finish call, which frees the backup object.
    const int pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return std::nullopt;
    }
    return pages;
}

} // namespace SqliteCopy
