#pragma once

#include <QString>

class DatabaseConnection;

// Start-up makes sure the database is ready: the write-ahead log on SQLite, and the tables.
namespace SchemaCheck {

// Readies the database on an open connection and reports to the user what went wrong;
// answers whether the tables are there.
bool run(DatabaseConnection& connection, const QString& programVersion);

} // namespace SchemaCheck
