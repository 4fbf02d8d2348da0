#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;

// SQLite lets readers go on while another client writes only in its write-ahead log mode,
// which, once set, stays with the database file.
namespace SqliteJournal {

// Switches the database to the write-ahead log. Nothing when it uses one now; otherwise
// the text that tells the user why not (a file system without shared memory, a read-only
// or an in-memory database), since every client then waits for every other one.
std::optional<QString> useWriteAheadLog(QSqlDatabase& db);

} // namespace SqliteJournal
