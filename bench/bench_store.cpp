// Data store benchmarks. Each compares the program's own path with a baseline measured in
// the same run, since absolute times on shared machines are noisy.
//   bench_store [--benchmark options]   (QUORVANE_BENCH_SCALE divides the default account)
#include "AccountGenerator.h"
#include "CShuJuKu.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// One generated SQLite account shared by every benchmark of the run.
struct BenchDatabase {
    QTemporaryDir dir;
    ConnectionSettings settings;
    GeneratedAccount account;

    BenchDatabase()
    {
        settings.driver = QStringLiteral("QSQLITE");
        settings.catalog = dir.filePath(QStringLiteral("bench.db"));
        const int divisor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_BENCH_SCALE"));
        CShuJuKu db(settings);
        account = AccountGenerator(db).generate(QStringLiteral("bench"), AccountScale().dividedBy(divisor));
        AccountGenerator(db).generate(QStringLiteral("bench-other"), AccountScale().dividedBy(divisor * 10));
    }

    static BenchDatabase& instance()
    {
        static BenchDatabase db;
        return db;
    }
};

// Baseline: every buyer row of the account read with the SQLite C API.
void RawSqliteReadBuyers(benchmark::State& state)
{
    BenchDatabase& bench = BenchDatabase::instance();
    sqlite3* db = nullptr;
    sqlite3_open_v2(bench.settings.catalog.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM YuTang WHERE SortId = ? ORDER BY YuTangId", -1, &stmt, nullptr);
        sqlite3_bind_int(stmt, 1, bench.account.sortId);
        qint64 rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text16(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
        state.counters["rows"] = double(rows);
    }
    sqlite3_close(db);
}
BENCHMARK(RawSqliteReadBuyers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
