// What a team's operator waits for across the internet: the login, LoadAll and one add,
// update and delete of every kind, through a proxy that holds every chunk 25 ms each way
// (a 50 ms round trip), and on loopback beside it, each as time and as round trips. The
// floors are measured in the same run: a bare SELECT 1 on an open connection, and for the
// load psql's COPY of the same rows over the same link (also at 20 Mbit/s). What the
// change log's entry adds to a write is the same update of a buyer with and without it.
//
//   eval "$(bash scripts/pg-throwaway.sh start)"; build/bench/bench_link
//   QUORVANE_BENCH_SCALE=5 build/bench/bench_link    the account of 20,000 buyers (default)
#include "bench/AccountGenerator.h"
#include "bench/CopyScript.h"
#include "bench/RawRead.h"
#include "platform/HeldBackTexts.h"
#include "store/CShuJuKu.h"
#include "store/ChangeSink.h"
#include "store/KeptConnection.h"
#include "store/PostgresRows.h"
#include "store/RecordTables.h"
#include "store/ServerChange.h"
#include "store/Statement.h"
#include "tests/support/LinkProxy.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Works out to 2,500,000, in bytes per second: the unit of the proxy's rate and of the bytes_per_s
// argument. A rate of 0 stands for a link with no limit set.
constexpr std::int64_t kTwentyMegabits = 20'000'000 / 8;

// The generated account on the test server, and a proxy for each link.
struct LinkServer {
    // Declared before proxies, so by the reverse order of destruction the proxies are torn down
    // while the database they lead to is still held.
    std::optional<TestDatabase> database;
    ConnectionSettings owner;   // direct
    ConnectionSettings account; // the account's role, direct
    qint32 sortId = 0;
    // Stays false when no server is configured, the schema fails, the account is not generated or
    // its login is refused. Each benchmark checks it before it uses any other member, because the
    // settings may be unset until then.
    bool ready = false;
    // One proxy for each pair of delay and rate, kept for the whole run. Its counts carry over
    // from one benchmark to the next, so a user either resets them first or takes a difference.
    std::map<std::pair<int, std::int64_t>, std::unique_ptr<LinkProxy>> proxies;

    LinkServer()
    {
        if (!postgresConfigured())
            return;
        database.emplace(Backend::Postgres);
        if (database->makeSchema())
            return;
        owner = database->settings();
        // An unset variable, or one that is not a number, reads as 0 and falls back to 5. A
        // negative one is raised to 1, so the divisor is never below 1.
        const int divisor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_BENCH_SCALE") ?: 5);
        CShuJuKu db(owner);
        AccountGenerator generator(db);
        AccountScale scale = AccountScale().dividedBy(divisor);
        scale.shops = 9; // room for the shop the benchmark adds
        const GeneratedAccount generated = generator.generate(QStringLiteral("link"), scale);
        sortId = generated.sortId;
        // The login comes second in the condition, so it is not tried when generating gave no
        // valid id.
        ready = sortId > 0 && db.Login(QStringLiteral("link"), AccountGenerator::kAccountPassword) == 1;
        // Must follow the login above, which leaves the account's role in the current settings.
        // Read any earlier, these would not be the settings the account's own clients use.
        account = ConnectionSettings::current();
    }

    // The account is generated on the first call, inside the first benchmark that runs, and shared
    // by the later ones. Rows that a benchmark adds and leaves behind would therefore be seen by
    // those after it.
    static LinkServer& instance()
    {
        static LinkServer server;
        return server;
    }

    LinkProxy& proxy(int delayMs, std::int64_t rate = 0)
    {
        // Indexing the map creates an empty pointer for a link not asked for before, and the
        // reference lets the block below fill that same entry. The second call with (25, 0) finds
        // the proxy the first one made.
        std::unique_ptr<LinkProxy>& p = proxies[{delayMs, rate}];
        if (!p) {
            const ConnectionSettings::ServerAddress address = owner.serverAddress();
            p = std::make_unique<LinkProxy>(address.host.toStdString(), address.port.value_or(5432),
                                            LinkProxy::Link{std::chrono::milliseconds(delayMs), rate});
        }
        return *p;
    }

    // The settings through a proxy.
    static ConnectionSettings through(ConnectionSettings settings, const LinkProxy& proxy)
    {
        // Only the address changes: role, password and catalog stay those of the settings passed
        // in, which are a copy, so the caller's own still lead straight to the server.
        settings.server = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
        return settings;
    }
};

// Runs one operation of the logged-in account at a time through the link, as the program
// does: on the connection its thread keeps.
void throughLink(benchmark::State& state, const std::function<void()>& operation)
{
    // The operation takes no arguments, so everything it needs is set up through process-wide
    // state: the current settings, which a CShuJuKu made without arguments connects with, and
    // g_nSortId. The delay is the benchmark's first argument, which leaves further arguments to
    // the caller.
    LinkServer& server = LinkServer::instance();
    if (!server.ready) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST)");
        return;
    }
    LinkProxy& proxy = server.proxy(int(state.range(0)));
    const ConnectionSettings previous = ConnectionSettings::current();
    ConnectionSettings::setCurrent(LinkServer::through(server.account, proxy));
    g_nSortId = server.sortId;
    {
        KeptConnection kept;
        operation(); // opens the kept connection: what the login does
        // Comes after the untimed first run, so opening the connection, and anything the operation
        // loads once, is left out of the count. Moved above it, those trips would be spread over
        // the iterations.
        proxy.resetCounts();
        for (auto _ : state) {
            const double seconds = timed(operation);
            state.SetIterationTime(seconds);
        }
        // kAvgIterations divides the total by the number of iterations: 5 trips over 5 iterations
        // are shown as 1.
        state.counters["round_trips"] =
            benchmark::Counter(double(proxy.roundTrips()), benchmark::Counter::kAvgIterations);
    }
    // The block above has ended by now, so the kept connection is gone before the earlier settings
    // return for the next benchmark.
    ConnectionSettings::setCurrent(previous);
}

// The floor: one bare round trip on an open connection.
void SelectOne(benchmark::State& state)
{
    throughLink(state, [] {
        CShuJuKu db;
        Statement one(db.connection(), QStringLiteral("SELECT 1"), {});
        one.exec();
    });
}
BENCHMARK(SelectOne)
    ->ArgName("ms_each_way")
    ->Arg(0)
    ->Arg(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void Login(benchmark::State& state)
{
    LinkServer& server = LinkServer::instance();
    if (!server.ready) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST)");
        return;
    }
    LinkProxy& proxy = server.proxy(int(state.range(0)));
    const ConnectionSettings previous = ConnectionSettings::current();
    // Unlike throughLink, nothing is run beforehand: opening the connection is part of what a
    // login costs, so it belongs in both the time and the count.
    proxy.resetCounts();
    for (auto _ : state) {
        const double seconds = timed([&] {
            // Made inside the timed function, so every iteration opens a connection of its own and
            // none inherits the one before. Its closing is timed as well.
            KeptConnection kept;
            HeldBackTexts quiet;
            // The login window's login: straight as the account's role, the lobby untouched.
            ConnectionSettings::setCurrent(LinkServer::through(server.owner, proxy));
            if (CShuJuKu::LoginAsOwnRole(QStringLiteral("link"), AccountGenerator::kAccountPassword) != 1)
                state.SkipWithError("the login failed");
            // What the main window reads before it shows anything.
            CShuJuKu after;
            after.QueryVersion();
            after.QueryAccountInfo();
            after.QueryNotices();
        });
        state.SetIterationTime(seconds);
    }
    state.counters["round_trips"] = benchmark::Counter(double(proxy.roundTrips()), benchmark::Counter::kAvgIterations);
    ConnectionSettings::setCurrent(previous);
}
BENCHMARK(Login)
    ->ArgName("ms_each_way")
    ->Arg(0)
    ->Arg(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Mean seconds of PsqlCopy for each link, in the slots linkIndex gives. LoadAll divides by them,
// and a slot still at 0 means that no copy was measured on that link.
double g_copySeconds[3] = {};

int linkIndex(int delayMs, std::int64_t rate)
{
    // The links of loadLinks map to (0, 0) = 0, (25, 0) = 1 and (25, 2,500,000) = 2. Any link
    // without delay falls into slot 0 whatever its rate, so a new pair in loadLinks needs a slot
    // of its own here and in g_copySeconds.
    return delayMs == 0 ? 0 : rate == 0 ? 1 : 2;
}

// The load's floor: psql's COPY of the rows LoadAll reads, through the same link.
void PsqlCopy(benchmark::State& state)
{
    LinkServer& server = LinkServer::instance();
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (!server.ready || psql.isEmpty()) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST) and psql");
        return;
    }
    LinkProxy& proxy = server.proxy(int(state.range(0)), state.range(1));
    const QByteArray script = copyScript(server.sortId).toUtf8();
    double total = 0;
    proxy.resetCounts();
    for (auto _ : state) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // psql takes the password from this variable, so it neither prompts for one nor shows it
        // among its arguments.
        environment.insert(QStringLiteral("PGPASSWORD"), server.account.password);
        process.setProcessEnvironment(environment);
        // The rows still cross the link to psql, but they are dropped there, so neither a pipe nor
        // a disk adds to the floor.
        process.setStandardOutputFile(QProcess::nullDevice());
        const double seconds = timed([&] {
            // The timer covers psql's own start and its connecting as well as the copying. With -X
            // no personal startup file can change the run, and ON_ERROR_STOP makes a failing
            // statement end psql with a non-zero exit code, which the check below depends on.
            process.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                 QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("-p"), QString::number(proxy.port()), QStringLiteral("-U"),
                                 server.account.loginName, QStringLiteral("-d"), server.account.catalog,
                                 QStringLiteral("-f"), QStringLiteral("-")});
            process.write(script);
            // The script is read from standard input (-f -), so psql ends when that input is
            // closed. Without this the unlimited wait that follows would not return.
            process.closeWriteChannel();
            process.waitForFinished(-1);
        });
        if (process.exitCode() != 0) {
            state.SkipWithError(process.readAllStandardError().constData());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // Reached when every iteration succeeded. The early return above leaves the slot at 0, and
    // LoadAll then shows no ratio.
    g_copySeconds[linkIndex(int(state.range(0)), state.range(1))] = total / double(state.iterations());
    state.counters["round_trips"] = benchmark::Counter(double(proxy.roundTrips()), benchmark::Counter::kAvgIterations);
}

void LoadAll(benchmark::State& state)
{
    LinkServer& server = LinkServer::instance();
    if (!server.ready) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST)");
        return;
    }
    LinkProxy& proxy = server.proxy(int(state.range(0)), state.range(1));
    g_nSortId = server.sortId;
    double total = 0;
    qint64 tasks = 0;
    proxy.resetCounts();
    for (auto _ : state) {
        // The settings are handed over directly, so the current ones are left alone. A new object
        // for each iteration starts with an empty account, and it is made before the timer starts.
        CShuJuKu db(LinkServer::through(server.account, proxy));
        const double seconds = timed([&] { db.LoadAll(); });
        // arrRenWu holds a list for each shop, so their sizes are summed. The counter is averaged
        // over the iterations and shows how many tasks one load brought in.
        for (const auto& shop : db.account.arrRenWu)
            tasks += shop.size();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double copy = g_copySeconds[linkIndex(int(state.range(0)), state.range(1))];
    // Mean load time over mean copy time: 9 seconds in 3 iterations against a copy of 2 seconds is
    // 9 / 3 / 2 = 1.5. It is 0 when PsqlCopy was filtered out or failed on this link.
    state.counters["x_copy"] = copy > 0 ? total / double(state.iterations()) / copy : 0;
    state.counters["tasks"] = benchmark::Counter(double(tasks), benchmark::Counter::kAvgIterations);
    state.counters["round_trips"] = benchmark::Counter(double(proxy.roundTrips()), benchmark::Counter::kAvgIterations);
}

void loadLinks(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"ms_each_way", "bytes_per_s"})
        ->Args({0, 0})
        ->Args({25, 0})
        ->Args({25, kTwentyMegabits})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}
// Registered before LoadAll because benchmarks run in the order of registration by default, and
// LoadAll needs the copy's seconds for the same link. Both take their links from loadLinks, so
// each load has a copy to be compared with.
BENCHMARK(PsqlCopy)->Apply(loadLinks);
BENCHMARK(LoadAll)->Apply(loadLinks);

// The account's first rows of every kind, which the writes hang their new rows on.
struct Parents {
    CDianPu shop;
    CHuoHao item;
    CGuanJianZi keyword;
    CYuTang buyer;
    CGuiShuWeiXin weixin;
    CFenZu group;
};

// Loaded once, on the first call, over whatever settings and g_nSortId are current then. Callers
// see to it that this first call falls outside the timing. Every list must hold a row, since
// first() on an empty list is not allowed.
const Parents& parents()
{
    static const Parents found = [] {
        CShuJuKu db;
        db.LoadAll();
        const AccountSnapshot& a = db.account;
        return Parents{a.arrDianPu.first(), a.arrHuoHao.first(), a.arrGuanJianZi.first(),
                       a.arrYuTang.first(), a.arrWeiXin.first(), a.arrFenZu.first()};
    }();
    return found;
}

// Shared by fresh and by the task's date, so the numbers within one kind have gaps, but none is
// used twice in a run.
int g_serial = 0;
QString fresh(const char* stem)
{
    // The counter rises before it is used: the first call with "link_tb_" gives "link_tb_1". No
    // text comes back twice in a run, so added rows do not collide with each other by name.
    return QLatin1String(stem) + QString::number(++g_serial);
}

// Keeps the record the store announced last, as it now is.
template <typename Record>
struct LastRecord final : ChangeSink {
    Record record{};
    void take(const ChangeMessage& message) override
    {
        // Messages about other kinds are passed over. An update carries the row before and after,
        // and the later one is kept, so that a following delete names the row as it is stored now.
        if (const auto* change = std::get_if<Change<Record>>(&message))
            record = change->kind == ChangeKind::Updated ? change->now : change->record;
    }
};

// How one kind is written: a new row, a change of it, its deletion. No update: the kind
// is never changed.
template <typename Record>
struct Writes {
    std::function<int(CShuJuKu&)> add;
    std::function<int(CShuJuKu&, const Record&)> update;
    std::function<int(CShuJuKu&, const Record&)> remove;
};

enum class Step { Add, Update, Delete };

// Each iteration times and counts one step; what the step needs before it (the row to
// change) and what it leaves (the row it added) is made and cleared untimed.
template <typename Record>
void writeStep(benchmark::State& state, const Writes<Record>& writes, Step step)
{
    LinkServer& server = LinkServer::instance();
    if (!server.ready) {
        state.SkipWithError("needs the test server (QUORVANE_TEST_PGHOST)");
        return;
    }
    LinkProxy& proxy = server.proxy(int(state.range(0)));
    const ConnectionSettings previous = ConnectionSettings::current();
    ConnectionSettings::setCurrent(LinkServer::through(server.account, proxy));
    g_nSortId = server.sortId;
    // Called for its effect: it loads the account now, so that an add which reads parents() inside
    // the timer finds the rows already there.
    parents();
    LastRecord<Record> last;
    ScopedChangeSink sink(last);
    // Collects the store's messages while the steps run. When a step is not done, they become the
    // reason the benchmark is reported as skipped.
    HeldBackTexts quiet;
    KeptConnection kept;
    // Summed from differences around the timed call. The untimed adds and deletes go through the
    // same proxy, so its plain total would count them too.
    std::int64_t trips = 0;
    for (auto _ : state) {
        if (step != Step::Add) {
            CShuJuKu db;
            // Puts the new row into last.record through the sink, which is the row the timed
            // update or delete then works on. Generated rows are therefore neither changed nor
            // deleted.
            writes.add(db);
        }
        CShuJuKu db;
        const std::int64_t before = proxy.roundTrips();
        const double seconds = timed([&] {
            const int answer = step == Step::Add      ? writes.add(db)
                               : step == Step::Update ? writes.update(db, last.record)
                                                      : writes.remove(db, last.record);
            if (answer != CShuJuKu::kDone)
                state.SkipWithError(quiet.texts.join(u' ').toStdString().c_str());
        });
        trips += proxy.roundTrips() - before;
        state.SetIterationTime(seconds);
        // Removes the row after an add or an update, so each iteration meets an account of the
        // same size. After a timed delete there is nothing left to clear.
        if (step != Step::Delete)
            writes.remove(db, last.record);
    }
    state.counters["round_trips"] = benchmark::Counter(double(trips), benchmark::Counter::kAvgIterations);
    ConnectionSettings::setCurrent(previous);
}

// A buyer's remark changed as the store changes it, with its log entry (logged = 1) or
// without it (0), each a round trip of its own on the kept connection.
void LogEntryOfAnUpdate(benchmark::State& state)
{
    const bool logged = state.range(1) == 1;
    throughLink(state, [logged] {
        // The first call loads the whole account, but throughLink's untimed first run takes that
        // cost before the counts are reset.
        const qint32 buyer = parents().buyer.YuTangId;
        CShuJuKu db;
        CYuTang before;
        // The id and the remark are all that is filled in, as the statement below needs nothing
        // more. The same buyer is changed each time, with a new remark.
        before.YuTangId = buyer;
        CYuTang after = before;
        after.BeiZhu = fresh("备注");
        // Built whether or not it is logged, so the two variants differ in the entry handed to the
        // server and not in the work done here.
        const ChangeMessage change = Change<CYuTang>::updated(before, after);
        // The statement names verdict without defining it, so it cannot be run by itself, only
        // through ServerChange::run. The three values follow the order of the question marks.
        const ServerChange::Outcome outcome = ServerChange::run(
            postgresHandle(db.connection().database()), {},
            QStringLiteral("UPDATE YuTang SET BeiZhu = CAST(? AS bpchar) WHERE SortId = ? AND YuTangId = ? "
                           "AND (SELECT answer FROM verdict) = 1 RETURNING YuTangId"),
            {after.BeiZhu.str(), g_nSortId, buyer}, QStringLiteral("YuTangId"),
            logged ? LogEntry::of(change) : std::nullopt);
        // A missing row counts as a failure too, since an update that matched nothing would give a
        // time for work not done. The operation has no benchmark state to report to, so it ends
        // the process.
        if (outcome.failure || !outcome.written)
            qFatal("the update failed: %s", qPrintable(outcome.failure.value_or(QStringLiteral("no row"))));
    });
}
BENCHMARK(LogEntryOfAnUpdate)
    ->ArgNames({"ms_each_way", "logged"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({25, 0})
    ->Args({25, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

template <typename Record>
void registerWrites(const char* kind, const Writes<Record>& writes)
{
    const auto add = [&](const char* stepName, Step step) {
        benchmark::RegisterBenchmark((std::string(stepName) + kind).c_str(),
                                     [writes, step](benchmark::State& s) { writeStep(s, writes, step); })
            ->ArgName("ms_each_way")
            ->Arg(0)
            ->Arg(25)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    };
    add("Add", Step::Add);
    if (writes.update)
        add("Update", Step::Update);
    add("Delete", Step::Delete);
}

// Runs while the program's globals are initialised, so the benchmarks are registered before main
// starts them. No server is touched at that point, because the functions call parents() when they
// run and not when they are registered.
const bool g_registered = [] {
    registerWrites<CYuTang>("Buyer", {[](CShuJuKu& db) {
                                          CYuTang b;
                                          b.WangWang = fresh("link_tb_");
                                          b.WeiXin = fresh("link_wx_");
                                          b.WeiXinId = parents().weixin.WeiXinId;
                                          return db.AddYuTang(b);
                                      },
                                      [](CShuJuKu& db, const CYuTang& old) {
                                          // Starts from the stored row, so the remark is the one
                                          // field that differs between the old and the new record.
                                          CYuTang now = old;
                                          now.BeiZhu = fresh("备注");
                                          return db.UpdateYuTang(old, now);
                                      },
                                      [](CShuJuKu& db, const CYuTang& b) { return db.DeleteYuTang(b); }});
    registerWrites<CRenWu>("Task", {[](CShuJuKu& db) {
                                        const Parents& p = parents();
                                        CRenWu t;
                                        t.YuMiaoId = p.buyer.YuTangId;
                                        t.DianPuId = p.shop.DianPuId;
                                        // Taken from the keyword and not from p.item, so that the
                                        // task's item is the one its keyword belongs to.
                                        t.HuoHaoId = p.keyword.HuoHaoId;
                                        t.GuanJianZiId = p.keyword.GuanJianZiId;
                                        const int n = ++g_serial;
                                        // Splits n into a date that no other n shares, as 336 is
                                        // 12 times 28. For n = 30 that gives 2040, 2, 3, and for n
                                        // = 336 it gives 2041, 1, 1. Ri stays within 1 to 28 and
                                        // Yue within 1 to 12.
                                        t.Nian = 2040 + n / 336;
                                        t.Yue = 1 + n / 28 % 12;
                                        t.Ri = 1 + n % 28;
                                        t.BenJin = 100;
                                        t.YongJin = 5;
                                        return db.AddRenWu(t);
                                    },
                                    [](CShuJuKu& db, const CRenWu& old) {
                                        CRenWu now = old;
                                        now.BenJin += 1;
                                        return db.UpdateRenWu(old, now);
                                    },
                                    [](CShuJuKu& db, const CRenWu& t) { return db.DeleteRenWu(t); }});
    // UpdateDianPu takes the new name itself, where the buyer's update takes a whole new record.
    // UpdateGuanJianZi below works the same way.
    registerWrites<CDianPu>("Shop",
                            {[](CShuJuKu& db) { return db.AddDianPu(fresh("link_shop_")); },
                             [](CShuJuKu& db, const CDianPu& old) { return db.UpdateDianPu(old, fresh("link_shop_")); },
                             [](CShuJuKu& db, const CDianPu& s) { return db.DeleteDianPu(s); }});
    registerWrites<CHuoHao>("Item", {[](CShuJuKu& db) {
                                         CHuoHao i;
                                         i.HuoHao = fresh("link_item_");
                                         // Hangs on a shop that already exists, so the step costs
                                         // one add and not a shop's add as well. Keywords and
                                         // phrases use their parents in the same way.
                                         i.DianPuId = parents().shop.DianPuId;
                                         return db.AddHuoHao(i);
                                     },
                                     [](CShuJuKu& db, const CHuoHao& old) {
                                         CHuoHao now = old;
                                         now.HuoHao = fresh("link_item_");
                                         return db.UpdateHuoHao(old, now);
                                     },
                                     [](CShuJuKu& db, const CHuoHao& i) { return db.DeleteHuoHao(i); }});
    registerWrites<CGuanJianZi>(
        "Keyword", {[](CShuJuKu& db) {
                        CGuanJianZi k;
                        k.GuanJianZi = fresh("link_kw_");
                        k.HuoHaoId = parents().item.HuoHaoId;
                        return db.AddGuanJianZi(k);
                    },
                    [](CShuJuKu& db, const CGuanJianZi& old) { return db.UpdateGuanJianZi(old, fresh("link_kw_")); },
                    [](CShuJuKu& db, const CGuanJianZi& k) { return db.DeleteGuanJianZi(k); }});
    registerWrites<CGuiShuWeiXin>("WeChat", {[](CShuJuKu& db) { return db.AddWeiXin(fresh("link_weixin_")); },
                                             [](CShuJuKu& db, const CGuiShuWeiXin& old) {
                                                 CGuiShuWeiXin now = old;
                                                 now.WeiXin = fresh("link_weixin_");
                                                 return db.UpdateWeiXin(old, now);
                                             },
                                             [](CShuJuKu& db, const CGuiShuWeiXin& w) { return db.DeleteWeiXin(w); }});
    // The empty braces leave update unset, so "AddGroup" and "DeleteGroup" are registered and no
    // update. The phrase below does the same.
    registerWrites<CFenZu>("Group", {[](CShuJuKu& db) { return db.AddFenZu(fresh("link_group_")); },
                                     {},
                                     [](CShuJuKu& db, const CFenZu& g) { return db.DeleteFenZu(g); }});
    registerWrites<CDuanYu>("Phrase", {[](CShuJuKu& db) {
                                           CDuanYu d;
                                           d.DuanYu = fresh("link_phrase_");
                                           d.FenZuId = parents().group.FenZuId;
                                           return db.AddDuanYu(d);
                                       },
                                       {},
                                       [](CShuJuKu& db, const CDuanYu& d) { return db.DeleteDuanYu(d); }});
    // The value itself is not read. It gives the constant something to be initialised with, and
    // that is what makes the registrations run.
    return true;
}();

} // namespace
