#pragma once

#include "store/ConnectionSettings.h"

#include <QString>

class QSettings;
class QTextStream;

// The database part of start-up: which connection the program uses, whether its driver
// is installed, and making sure the tables exist.
namespace DatabaseSetup {

// Where the connection settings live: Quorvane.ini in the user's configuration folder.
QString settingsPath();

// Takes other users' rights from an embedded database's files (SqliteFiles::restrict), then
// opens one connection and readies the database on it (the tables, the journal). Reports
// every failure to the user; answers whether start-up goes on: also when the database
// cannot be reached, which leaves the check to the first connection that opens later.
bool prepareDatabase(const QString& programVersion);

// Stores connection settings given on the command line into settings, unless their driver
// is refused; says what happened on out and returns the process exit code.
int configure(const ConnectionSettings& s, QTextStream& out, QSettings& settings);

} // namespace DatabaseSetup
