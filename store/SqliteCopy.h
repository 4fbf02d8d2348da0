#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <sqlite3.h>

// SQLite files opened through SQLite's own interface, beside the program's Qt connections,
// and copied with its online backup: the backups of the program and of the administrator's
// tool, and the checks of files that may be no database at all.
namespace SqliteCopy {

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Close>;

// Opens an SQLite file, waiting up to ten seconds for a client that holds it locked;
// nothing, with the reason in error, when that fails.
Handle open(const QString& path, int flags, QString* error);

// Copies every page of source into target in one step, within one read transaction on the
// source, which in the write-ahead log mode lets writers go on meanwhile. The number of
// pages copied; nothing, with the reason in error, when the copy failed.
std::optional<int> copy(sqlite3* source, sqlite3* target, QString* error);

} // namespace SqliteCopy
