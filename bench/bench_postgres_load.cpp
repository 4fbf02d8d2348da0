// Loading an account from a shared PostgreSQL server: the program's LoadAll, logged in as
// the account's own role (row-level security on), against psql's COPY ... TO STDOUT of the
// same rows under the same role, measured in the same run.
//
//   eval "$(bash scripts/pg-throwaway.sh start)"; build/bench/bench_postgres_load
//   QUORVANE_BENCH_SCALE=10 build/bench/bench_postgres_load   a tenth of the default account
//
// The server is the one the tests use (QUORVANE_TEST_PGHOST, _PGPORT, _PGUSER); the run
// makes a database of its own there, generates the account into it and drops it.
#include "bench/AccountGenerator.h"
#include "bench/CopyScript.h"
#include "bench/RawRead.h"
#include "store/CShuJuKu.h"
#include "store/RecordTables.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

// The generated account, logged in as its role: every connection of the process is the
// account's from then on.
struct BenchServer {
    std::optional<TestDatabase> database;
    ConnectionSettings account;
    bool ready = false;

    BenchServer()
    {
        if (!postgresConfigured())
            return;
        database.emplace(Backend::Postgres);
        if (database->makeSchema())
            return;
        const int divisor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_BENCH_SCALE"));
        CShuJuKu owner(database->settings());
        AccountGenerator generator(owner);
        const GeneratedAccount generated =
            generator.generate(QStringLiteral("bench"), AccountScale().dividedBy(divisor));
        generator.generate(QStringLiteral("bench-other"), AccountScale().dividedBy(divisor * 10));
        ready = generated.sortId > 0 && owner.Login(QStringLiteral("bench"), AccountGenerator::kAccountPassword) == 1;
        account = ConnectionSettings::current();
    }

    static BenchServer& instance()
    {
        static BenchServer server;
        return server;
    }
};

double g_copySeconds = 0;

// Baseline: psql reading the same rows with COPY, its output thrown away.
void PsqlCopy(benchmark::State& state)
{
    BenchServer& server = BenchServer::instance();
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (!server.ready || psql.isEmpty()) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST) and psql");
        return;
    }
    const ConnectionSettings::ServerAddress address = server.account.serverAddress();
    const QByteArray script = copyScript(g_nSortId).toUtf8();
    double seconds = 0;
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), server.account.password);
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        seconds += timed([&] {
            process.start(psql,
                          {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                           QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), address.host, QStringLiteral("-p"),
                           QString::number(address.port.value_or(5432)), QStringLiteral("-U"), server.account.loginName,
                           QStringLiteral("-d"), server.account.catalog, QStringLiteral("-f"), QStringLiteral("-")});
            process.write(script);
            process.closeWriteChannel();
            process.waitForFinished(-1);
        });
        if (process.exitCode() != 0) {
            state.SkipWithError(process.readAllStandardError().constData());
            return;
        }
    }
    g_copySeconds = seconds / double(state.iterations());
}
BENCHMARK(PsqlCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void loadAll(benchmark::State& state, const ConnectionSettings& login)
{
    if (!BenchServer::instance().ready) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST)");
        return;
    }
    double seconds = 0;
    qint64 buyers = 0;
    for (auto _ : state) {
        CShuJuKu db(login);
        seconds += timed([&] { db.LoadAll(); });
        buyers = db.account.arrYuTang.size();
    }
    seconds /= double(state.iterations());
    state.counters["buyers"] = double(buyers);
    state.counters["x_copy"] = g_copySeconds > 0 ? seconds / g_copySeconds : 0;
}

// As the program loads: logged in as the account's role, under row-level security.
void PostgresLoadAll(benchmark::State& state)
{
    loadAll(state, BenchServer::instance().account);
}
BENCHMARK(PostgresLoadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same as the tables' owner, whom no policy applies to: what row-level security costs.
void PostgresLoadAllAsOwner(benchmark::State& state)
{
    const BenchServer& server = BenchServer::instance();
    loadAll(state, server.database ? server.database->settings() : ConnectionSettings());
}
BENCHMARK(PostgresLoadAllAsOwner)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
