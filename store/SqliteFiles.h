#pragma once

#include <QString>
#include <QStringList>

// The files of an embedded database, which hold buyers' names, phones and addresses and
// which no other user of the machine may read. SQLite itself creates a new database file
// 0644 (less the umask) and gives its journal, write-ahead log and shared-memory file the
// mode of the database file, so a database made 0600 keeps all of them 0600.
namespace SqliteFiles {

// The database file and the files SQLite keeps beside it (-journal, -wal, -shm).
QStringList of(const QString& database);

// Before a connection opens database: makes its folder, with missing parents, 0700 and an
// empty database file 0600 when there is none yet. False when either could not be made
// (opening then reports why). A database in memory (":memory:") has nothing to make.
bool prepare(const QString& database);

// At start-up: takes group's and others' rights from the database and the files beside it
// (0600), and from the program's own data folder (0700) when the database lies in it. A
// folder named elsewhere (--catalog) may be shared and keeps its mode. False when a change
// failed.
bool restrict(const QString& database);

} // namespace SqliteFiles
