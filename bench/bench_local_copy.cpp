// A team client's start from its local copy across the internet, beside the same start on
// the embedded database, in one run: the default account (100,000 buyers, 1,000,000 tasks),
// another client having made 1,000 changes since the copy was written. The link holds every
// chunk 25 ms each way (a 50 ms round trip) and carries 20 Mbit/s.
//
// Each start is the program's own background loader, from its connection's opening until
// the windows' copies are handed over: from the SQLite file; or from the local copy, read
// while the connection opens, confirmed by the server, and brought up to date with the
// changes logged since (the log's tail and the rows it names, a thousand a round trip).
//
// What keeping the copy costs is timed too: writing it (on the keeper's thread), and
// reading it back unconfirmed.
//
//   eval "$(bash scripts/pg-throwaway.sh start)"; build/bench/bench_local_copy
//   QUORVANE_BENCH_SCALE=10 build/bench/bench_local_copy    a tenth of the account
#include "app/BackgroundLoader.h"
#include "bench/AccountGenerator.h"
#include "bench/BenchAccount.h"
#include "bench/RawRead.h"
#include "platform/HeldBackTexts.h"
#include "store/CShuJuKu.h"
#include "store/CopyKeeper.h"
#include "store/LoadHandOver.h"
#include "store/LocalCopyFile.h"
#include "store/LocalCopyServer.h"
#include "store/PeerChange.h"
#include "tests/support/LinkProxy.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

constexpr std::int64_t kTwentyMegabits = 20'000'000 / 8;
constexpr int kChanges = 1000;

// One window's copies of every kind.
class Copies final : public CopyKeeper {
public:
    Copies()
        : CopyKeeper({.yuTang = &buyers,
                      .weiXin = &weixins,
                      .dianPu = &shops,
                      .huoHao = &items,
                      .guanJianZi = &keywords,
                      .renWu = &tasks,
                      .fenZu = &groups,
                      .duanYu = &phrases})
    {
    }
    using CopyKeeper::keptCopies;

    YuTangList buyers;
    WeiXinList weixins;
    DianPuList shops;
    HuoHaoList items;
    GuanJianZiList keywords;
    RenWuLists tasks;
    FenZuList groups;
    DuanYuList phrases;
};

// The account on the embedded database, the same account on the test server with its
// local copy, and the 1,000 changes another client made after the copy was written.
struct Starts {
    BenchAccount embedded;
    qint32 embeddedAccount = 0;
    std::optional<TestDatabase> database;
    std::unique_ptr<LinkProxy> proxy;
    ConnectionSettings team; // the account's role, through the link
    qint32 teamAccount = 0;
    QTemporaryDir folder;
    LocalCopyPlace place;
    qint64 position = 0;
    QString error;

    Starts()
    {
        embeddedAccount = g_nSortId;
        if (!postgresConfigured()) {
            error = QStringLiteral("needs the test server (QUORVANE_TEST_PGHOST)");
            return;
        }
        database.emplace(Backend::Postgres);
        if (database->makeSchema()) {
            error = QStringLiteral("no schema on the test server");
            return;
        }
        const int divisor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_BENCH_SCALE"));
        {
            CShuJuKu owner(database->settings());
            AccountGenerator generator(owner);
            teamAccount = generator.generate(QStringLiteral("copy"), AccountScale().dividedBy(divisor)).sortId;
            if (teamAccount <= 0 || owner.Login(QStringLiteral("copy"), AccountGenerator::kAccountPassword) != 1) {
                error = QStringLiteral("could not generate the team account");
                return;
            }
        }
        const ConnectionSettings direct = ConnectionSettings::current();
        const ConnectionSettings::ServerAddress address = direct.serverAddress();
        proxy = std::make_unique<LinkProxy>(address.host.toStdString(), address.port.value_or(5432),
                                            LinkProxy::Link{std::chrono::milliseconds(25), kTwentyMegabits});
        team = direct;
        team.server = QStringLiteral("127.0.0.1:%1").arg(proxy->port());
        place.origin = {team.server, team.catalog, team.loginName, teamAccount};
        place.path = LocalCopyFile::pathIn(folder.filePath(QStringLiteral("copies")), place.origin);
        keepCopy(direct);
        changeAsAnotherClient(direct);
    }

    // The copy a client wrote at the end of its last session: the account as loaded.
    void keepCopy(const ConnectionSettings& direct)
    {
        g_nSortId = teamAccount;
        CShuJuKu db(direct);
        // The account's channel, which its first listener makes, marks the copy.
        PeerChange::channelOf(db.connection(), teamAccount);
        db.LoadAll();
        LocalCopy copy;
        copy.origin = place.origin;
        copy.account = db.account;
        copy.position = db.account.asOf ? db.account.asOf->position() : -1;
        copy.mark = LocalCopyServer::markOf(db.connection(), teamAccount).value_or(QByteArray());
        position = copy.position;
        if (position < 0 || !LocalCopyFile::write(place.path, LocalCopyFile::encode(copy)))
            error = QStringLiteral("could not keep the copy");
    }

    // Buyers' remarks and tasks' commissions changed, and buyers added, as another
    // operator of the team works meanwhile: each a change of its own in the log.
    void changeAsAnotherClient(const ConnectionSettings& direct)
    {
        const ConnectionSettings previous = ConnectionSettings::current();
        ConnectionSettings::setCurrent(direct);
        g_nSortId = teamAccount;
        PeerChange::setThisClient(QStringLiteral("another-client"));
        HeldBackTexts quiet;
        CShuJuKu db;
        db.LoadAll();
        const AccountSnapshot& a = db.account;
        int made = 0;
        for (int i = 0; i < 600 && i < a.arrYuTang.size(); ++i) {
            CYuTang now = a.arrYuTang[i];
            now.BeiZhu = QStringLiteral("第%1次回访").arg(i);
            made += db.UpdateYuTang(a.arrYuTang[i], now) == CShuJuKu::kDone;
        }
        for (int i = 0; i < 300 && i < a.arrRenWu[0].size(); ++i) {
            CRenWu now = a.arrRenWu[0][i];
            now.YongJin += 1;
            made += db.UpdateRenWu(a.arrRenWu[0][i], now) == CShuJuKu::kDone;
        }
        for (int i = 0; i < kChanges - 900; ++i) {
            CYuTang added;
            added.WangWang = QStringLiteral("copy_new_%1").arg(i);
            added.WeiXin = QStringLiteral("copy_wx_%1").arg(i);
            made += db.AddYuTang(added) == CShuJuKu::kDone;
        }
        if (made != kChanges)
            error = QStringLiteral("only %1 of the changes were made").arg(made);
        PeerChange::setThisClient(QStringLiteral("copy-client"));
        ConnectionSettings::setCurrent(previous);
    }

    static Starts& instance()
    {
        static Starts starts;
        return starts;
    }
};

struct Start {
    double seconds = 0;
    std::optional<qint64> copyPosition;
    QString failure;
};

// One start of the program's loader into copies, waited for on the GUI thread's queue, as
// the main window waits.
Start startOnce(const ConnectionSettings& settings, qint32 account, std::optional<LocalCopyPlace> copy, Copies& copies)
{
    ConnectionSettings::setCurrent(settings);
    g_nSortId = account;
    LoadHandOver handOver;
    for (LoadHandOver::Kind kind : LoadHandOver::kKinds)
        handOver.keep(kind, copies.keptCopies());
    std::atomic<LoadState> state{LoadState::Loading};
    Start start;
    QEventLoop loop;
    QElapsedTimer clock;
    BackgroundLoader loader(handOver, state, {}, std::move(copy));
    QObject::connect(
        &loader, &BackgroundLoader::loaded, &loop,
        [&] {
            start.seconds = double(clock.nsecsElapsed()) / 1e9;
            start.copyPosition = loader.copyPosition();
            loop.quit();
        },
        Qt::QueuedConnection);
    const auto ended = [&](const QString& why) {
        start.failure = why;
        loop.quit();
    };
    QObject::connect(&loader, &BackgroundLoader::failed, &loop, ended, Qt::QueuedConnection);
    QObject::connect(&loader, &BackgroundLoader::copyRefused, &loop, ended, Qt::QueuedConnection);
    clock.start();
    loader.start();
    loop.exec();
    loader.wait();
    return start;
}

// Whether the copies hold the other client's changes: spot checks of each kind.
bool holdsTheChanges(const Copies& copies)
{
    return copies.buyers.size() > 600 && copies.buyers[599].BeiZhu == QStringLiteral("第599次回访") &&
           copies.buyers.last().WangWang == QStringLiteral("copy_new_%1").arg(kChanges - 901);
}

double g_embeddedSeconds = 0;

void EmbeddedStart(benchmark::State& state)
{
    Starts& starts = Starts::instance();
    double total = 0;
    for (auto _ : state) {
        Copies copies;
        const Start start = startOnce(starts.embedded.settings, starts.embeddedAccount, std::nullopt, copies);
        state.SetIterationTime(start.seconds);
        total += start.seconds;
        qsizetype tasks = 0;
        for (const RenWuList& shop : copies.tasks)
            tasks += shop.size();
        state.counters["tasks"] = double(tasks);
    }
    g_embeddedSeconds = total / double(state.iterations());
}
BENCHMARK(EmbeddedStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void TeamStartFromLocalCopy(benchmark::State& state)
{
    Starts& starts = Starts::instance();
    if (!starts.error.isEmpty()) {
        state.SkipWithError(starts.error.toStdString().c_str());
        return;
    }
    double total = 0;
    starts.proxy->resetCounts();
    for (auto _ : state) {
        Copies copies;
        const Start start = startOnce(starts.team, starts.teamAccount, starts.place, copies);
        if (!start.copyPosition || *start.copyPosition < starts.position + kChanges || !holdsTheChanges(copies)) {
            state.SkipWithError(QStringLiteral("the start did not follow the changes from the copy: %1")
                                    .arg(start.failure)
                                    .toStdString()
                                    .c_str());
            return;
        }
        state.SetIterationTime(start.seconds);
        total += start.seconds;
    }
    state.counters["x_embedded"] = g_embeddedSeconds > 0 ? total / double(state.iterations()) / g_embeddedSeconds : 0;
    state.counters["round_trips"] =
        benchmark::Counter(double(starts.proxy->roundTrips()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TeamStartFromLocalCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The account as the embedded start loads it, as a copy in a file of its own.
struct KeptFile {
    QTemporaryDir folder;
    LocalCopy copy;
    QString path = folder.filePath(QStringLiteral("copies/bench.copy"));

    KeptFile()
    {
        Starts& starts = Starts::instance();
        g_nSortId = starts.embeddedAccount;
        CShuJuKu db(starts.embedded.settings);
        db.LoadAll();
        copy.account = db.account;
        copy.origin = {QStringLiteral("bench"), starts.embedded.settings.catalog, QString(), g_nSortId};
    }
    static KeptFile& instance()
    {
        static KeptFile file;
        return file;
    }
};

void WriteLocalCopy(benchmark::State& state)
{
    KeptFile& file = KeptFile::instance();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = LocalCopyFile::encode(file.copy);
        if (!LocalCopyFile::write(file.path, encoded))
            state.SkipWithError("could not write the copy");
        bytes = encoded.size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(WriteLocalCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void ReadLocalCopy(benchmark::State& state)
{
    KeptFile& file = KeptFile::instance();
    for (auto _ : state) {
        if (!std::holds_alternative<LocalCopy>(LocalCopyFile::read(file.path, file.copy.origin)))
            state.SkipWithError("the copy was refused");
    }
}
BENCHMARK(ReadLocalCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
