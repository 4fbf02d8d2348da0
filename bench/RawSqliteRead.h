#pragma once

#include <QString>
#include <functional>
#include <sqlite3.h>

// Reads every column of every row of a query, as the loaders would; bind gives the query
// its values. Answers the number of rows.
qint64 readAll(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind);

// The baseline the benchmarks measure against: every row LoadAll reads for one account,
// read with the SQLite C API from the file. Answers the number of rows.
qint64 readAccountRaw(const QString& file, qint32 sortId);
