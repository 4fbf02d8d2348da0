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

// Opens one connection and readies the database on it (the tables, the journal). Reports
// every failure to the user; answers whether start-up goes on: also when the database
// cannot be reached, which leaves the check to the first connection that opens later.
bool prepareDatabase(const QString& programVersion);

// "quorvane --configure-database ...": stores connection settings given on the command
// line (the password is read from standard input) and returns the process exit code.
int configureFromCommandLine(const QStringList& arguments, QTextStream& in, QTextStream& out, QSettings& settings);

} // namespace DatabaseSetup
