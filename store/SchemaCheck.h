#pragma once

#include <QString>

class DatabaseConnection;

// Start-up makes sure the database is ready: the write-ahead log on SQLite, and the tables.
// When the database cannot be reached then, start-up goes on to the login all the same,
// and the first connection of the process that opens afterwards makes sure instead.
namespace SchemaCheck {

// Readies the database on an open connection and reports to the user what went wrong;
// answers whether the tables are there, at the program's version. A database of an older
// version is upgraded when it is the embedded one (after a backup) or when the
// administrator's tool runs the check; a client of a shared server refuses it.
bool run(DatabaseConnection& connection, const QString& programVersion, bool byAdministrator = false);

// What the last upgrade did, for the main window's status bar, once; empty when no upgrade ran.
QString takeUpgradeNotice();

// Leaves the check to the next connection that opens, on whichever thread.
void deferToNextConnection(const QString& programVersion);

// Runs a check left to this connection, once for the process. Every connection that
// opened calls it; false when the check refused the database, then and from then on: the
// operator has been told why, and nothing may be read or written.
bool runIfDeferred(DatabaseConnection& connection);

} // namespace SchemaCheck
