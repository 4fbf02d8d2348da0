/*
 * Reads an account through the bare SQLite C API and times it. Each readAccount call opens and
 * closes its own connection, so timeReadingAccount measures that too. Its counted rows all come
 * through readAll.
 */
#include "bench/RawRead.h"

#include "store/Records.h"
#include "store/Schema.h"

#include <benchmark/benchmark.h>
#include <ctime>

qint64 readAll(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bind(stmt);
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Integers are fetched as 32 bits and everything else as UTF-16, the encoding QString
            // uses; DoNotOptimize keeps the compiler from dropping the unused values.
            if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
                benchmark::DoNotOptimize(sqlite3_column_int(stmt, c));
            else
                benchmark::DoNotOptimize(sqlite3_column_text16(stmt, c));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

qint64 readAccount(const QString& catalog, qint32 sortId)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(catalog.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 rows = 0;
    for (const Schema::Table& t : Schema::tables()) {
        // Tasks are read shop by shop below; reading them here too would count them twice.
        if (!t.ownedByAccount || t.name == QLatin1String("RenWu"))
            continue;
        const QByteArray sql =
            QStringLiteral("SELECT * FROM %1 WHERE SortId = ? ORDER BY %2").arg(t.name, t.idColumn).toUtf8();
        rows += readAll(db, sql.constData(), [&](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 1, sortId); });
    }
    sqlite3_stmt* shops = nullptr;
    sqlite3_prepare_v2(db, "SELECT DianPuId FROM DianPu WHERE SortId = ? ORDER BY DianPuId", -1, &shops, nullptr);
    sqlite3_bind_int(shops, 1, sortId);
    // k is tested before the step, so at most kShopPositions shops are taken, lowest DianPuId
    // first; this query's own rows add nothing to the count.
    for (int k = 0; k < kShopPositions && sqlite3_step(shops) == SQLITE_ROW; ++k) {
        const int shopId = sqlite3_column_int(shops, 0);
        rows += readAll(db, "SELECT * FROM RenWu WHERE SortId = ? AND DianPuId = ? ORDER BY RenWuId",
                        [&](sqlite3_stmt* stmt) {
                            sqlite3_bind_int(stmt, 1, sortId);
                            sqlite3_bind_int(stmt, 2, shopId);
                        });
    }
    sqlite3_finalize(shops);
    sqlite3_close(db);
    return rows;
}

double timeReadingAccount(benchmark::State& state, const QString& catalog, qint32 sortId)
{
    double seconds = 0;
    qint64 rows = 0;
    for (auto _ : state)
        seconds += timed([&] { rows = readAccount(catalog, sortId); });
    // rows holds the last read's count, while seconds is a sum: 6 s over 3 iterations answers 2.
    state.counters["rows"] = double(rows);
    return seconds / double(state.iterations());
}

double threadSeconds()
{
    // Time the thread spends waiting is not counted; 2 s and 500000000 ns give 2.5.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
