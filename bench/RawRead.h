#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <sqlite3.h>

namespace benchmark {
class State;
}

// The baseline the benchmarks compare the program with: rows read straight through the
// SQLite C API, every column of every row touched.

// Reads every row of a query; bind gives the query its values. Answers the rows read.
qint64 readAll(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind);

// Reads the rows LoadAll reads for the account: every table the account owns, and the tasks
// shop by shop for the first ten shops. Answers the rows read.
qint64 readAccount(const QString& catalog, qint32 sortId);

// The baseline case itself: readAccount once an iteration, the rows read shown beside the
// time. Answers the seconds one read takes, for the cases that report against it.
double timeReadingAccount(benchmark::State& state, const QString& catalog, qint32 sortId);

// The processor seconds this thread has used so far: on a machine that other work keeps
// busy, a steadier figure than the clock's.
double threadSeconds();

// The seconds f takes, on the steady clock.
template <typename F>
double timed(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
