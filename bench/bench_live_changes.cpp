// How long a change takes from its commit on one client to the copies of another client of
// the same account on a shared PostgreSQL server. The baseline, measured in the same run,
// is a bare NOTIFY heard by a bare Qt listener on the GUI thread: no transaction around a
// write, no row read back, no listener thread.
//
//   eval "$(bash scripts/pg-throwaway.sh start)"; build/bench/bench_live_changes
//
// The server is the one the tests use (QUORVANE_TEST_PGHOST, _PGPORT, _PGUSER, password in
// QUORVANE_TEST_PGPASSWORD); the benchmark makes a database of its own there and drops it.
#include "app/ChangeListener.h"
#include "app/PeerChangeIntake.h"
#include "store/CShuJuKu.h"
#include "store/ChangeLogTail.h"
#include "store/ChangeMessages.h"
#include "store/ChangeSink.h"
#include "store/PeerChange.h"
#include "store/PostgresRows.h"
#include "store/Upkeep.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// A database of its own for the run, made on the test server the way the store tests make
// theirs, with the tables, the account 1 logged in, and the process's connections pointed
// at it.
struct BenchServer {
    std::optional<TestDatabase> database;
    bool ready = false;

    BenchServer()
    {
        if (!postgresConfigured())
            return;
        database.emplace(Backend::Postgres);
        database->makeCurrent();
        ready = !database->makeSchema();
        g_nSortId = 1;
    }

    static BenchServer& instance()
    {
        static BenchServer server;
        return server;
    }
};

// A client's copies: its shops, and how many shop renames reached them. The copies of the
// client whose store is this process's take its own changes as the change sink.
class Copies final : public ChangeReceiver, public ChangeSink {
public:
    DianPuList shops;
    int renamed = 0;

    KeptCopies kept() { return {.dianPu = &shops}; }
    void receive(const Change<CDianPu>& change) override
    {
        Upkeep::apply(kept(), change);
        renamed += change.kind == ChangeKind::Updated;
    }
    void take(const ChangeMessage& change) override { deliver(change, *this); }
};

// Serves the GUI thread until done() holds; false after five seconds.
template <typename Done>
bool serveUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// Baseline: a bare NOTIFY committed on one connection, heard on another.
void BareNotify(benchmark::State& state)
{
    if (!BenchServer::instance().ready) {
        state.SkipWithError("no PostgreSQL server (QUORVANE_TEST_PGHOST)");
        return;
    }
    CShuJuKu sender;
    CShuJuKu listener;
    int heard = 0;
    QObject context;
    QObject::connect(listener.connection().database().driver(), &QSqlDriver::notification, &context, [&] { ++heard; });
    listener.connection().database().driver()->subscribeToNotification(QStringLiteral("bench_bare"));
    QSqlQuery notify(sender.connection().database());
    for (auto _ : state) {
        const int before = heard;
        notify.exec(QStringLiteral("NOTIFY bench_bare, 'x'"));
        QElapsedTimer delay;
        delay.start();
        if (!serveUntil([&] { return heard > before; })) {
            state.SkipWithError("a notification never arrived");
            return;
        }
        state.SetIterationTime(double(delay.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BareNotify)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// What a woken client's read of the log's tail costs on loopback, the server's work most
// of it, when the tail is empty (a forged or a late wake-up) and when it holds one change.
void TailRead(benchmark::State& state)
{
    if (!BenchServer::instance().ready) {
        state.SkipWithError("no PostgreSQL server (QUORVANE_TEST_PGHOST)");
        return;
    }
    CShuJuKu reader;
    // A shop and its entry, as a client's change stores them, without the client's boxes.
    QSqlQuery stored(reader.connection().database());
    stored.prepare(
        QStringLiteral("WITH shop AS (INSERT INTO DianPu (SortId, DianPu) VALUES (?, '尾店') "
                       "RETURNING DianPuId) INSERT INTO ChangeLog (SortId, Kind, TableName, FirstId, LastId) "
                       "SELECT ?, 'add', 'DianPu', DianPuId, DianPuId FROM shop"));
    stored.addBindValue(g_nSortId);
    stored.addBindValue(g_nSortId);
    if (!stored.exec()) {
        state.SkipWithError("the shop could not be stored");
        return;
    }
    PGconn* server = postgresHandle(reader.connection().database());
    const qint64 newest = ChangeLogTail::newestPosition(reader.connection(), g_nSortId).value_or(0);
    const qint64 after = state.range(0) == 0 ? newest : newest - 1;
    for (auto _ : state) {
        const std::optional<ChangeLogTail::Tail> tail =
            ChangeLogTail::read(server, g_nSortId, after, 1000, QStringLiteral("bench"));
        if (!tail || qint64(tail->changes.size()) != state.range(0)) {
            state.SkipWithError("the tail could not be read");
            return;
        }
    }
}
BENCHMARK(TailRead)->ArgName("changes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A shop renamed on one client, from the operation's return (its commit) until the other
// client's copies have followed.
void ShopRenameReachesTheOtherClient(benchmark::State& state)
{
    if (!BenchServer::instance().ready) {
        state.SkipWithError("no PostgreSQL server (QUORVANE_TEST_PGHOST)");
        return;
    }
    Copies own; // this client's main window, which hears its own changes locally
    const ScopedChangeSink installed(own);
    Copies other;
    PeerChangeIntake intake(other, other.kept());
    ChangeListener listener(
        ConnectionSettings::current(), g_nSortId, QStringLiteral("the-other-client"),
        [&](const PeerRow& c) { intake.take(c); }, [] {}, 5s);
    listener.start();
    if (!serveUntil([&] { return listener.listening(); })) {
        state.SkipWithError("the listener never listened");
        return;
    }
    CShuJuKu db;
    db.AddDianPu(QStringLiteral("旗舰店"));
    CDianPu shop;
    {
        QSqlQuery q(db.connection().database());
        q.exec(QStringLiteral("SELECT DianPuId FROM DianPu"));
        q.next();
        shop.DianPuId = q.value(0).toInt();
        shop.DianPu = QStringLiteral("旗舰店");
    }
    if (!serveUntil([&] { return other.shops.size() == 1; })) {
        state.SkipWithError("the shop never reached the other client");
        return;
    }
    QList<double> delays;
    for (auto _ : state) {
        const int before = other.renamed;
        const QString next =
            shop.DianPu == QStringLiteral("旗舰店") ? QStringLiteral("专卖店") : QStringLiteral("旗舰店");
        db.UpdateDianPu(shop, next);
        QElapsedTimer delay;
        delay.start();
        if (!serveUntil([&] { return other.renamed > before; })) {
            state.SkipWithError("a change never arrived");
            return;
        }
        const double seconds = double(delay.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        delays << seconds;
        shop.DianPu = next;
    }
    std::sort(delays.begin(), delays.end());
    if (!delays.isEmpty()) {
        state.counters["median_ms"] = delays[delays.size() / 2] * 1e3;
        state.counters["max_ms"] = delays.last() * 1e3;
    }
}
BENCHMARK(ShopRenameReachesTheOtherClient)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
