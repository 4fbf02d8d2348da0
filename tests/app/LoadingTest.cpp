/*
 * Exercises buyer counting, the background load of an account and the watch for a changed notice
 * text. The load tests give a hand-over the addresses of their own lists, start a loader, and look
 * at the lists and the shared atomic state only once the loader's thread has ended. The watcher
 * tests script what each read returns, count the reads in an atomic, wait for enough of them and
 * then stop the watcher before judging what the page received. Objects a background thread uses
 * are declared ahead of the loader or watcher, so that they are destroyed after it.
 */
#include "app/BackgroundLoader.h"
#include "app/ChangeRoutes.h"
#include "app/NoticeWatcher.h"
#include "store/BuyerStatistics.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"

#include <QMutex>
#include <QSqlQuery>
#include <QThread>
#include <memory>
#include <numeric>

namespace {

// Builds a buyer whose names are made of all four codes, so buyers with different codes never
// share a name: buyerOf(10, 15, 5, 2) is called b10_15_5_2.
CYuTang buyerOf(qint32 weixinId, int xinyu, int anquan, int xingbie)
{
    CYuTang b;
    b.WangWang = QStringLiteral("b%1_%2_%3_%4").arg(weixinId).arg(xinyu).arg(anquan).arg(xingbie);
    b.WeiXin = b.WangWang;
    b.WeiXinId = weixinId;
    b.XinYu = xinyu;
    b.AnQuan = anquan;
    b.XingBie = xingbie;
    return b;
}

// Checks that each field of a buyer is counted independently, so that one code out of range drops
// the buyer from that table alone, and that count() with -1 undoes what of() added.
TEST(BuyerStatisticsTest, CountsInRangeValuesAndTheFirstMatchingOwner)
{
    WeiXinList weixin(3);
    weixin[0].WeiXinId = 10;
    weixin[1].WeiXinId = 20;
    weixin[2].WeiXinId = 10; // a duplicate id: buyers count for the first only
    const YuTangList buyers = {
        buyerOf(10, 15, 5, 2),   buyerOf(20, 0, 0, 0), buyerOf(99, 3, 1, 1), // unknown owner
        buyerOf(-1, 16, 6, 3),                                               // every code out of range
        buyerOf(10, -1, -1, -1),
    };
    const BuyerStatistics s = BuyerStatistics::of(buyers, weixin);
    EXPECT_EQ(s.XinYu[15], 1);
    EXPECT_EQ(s.XinYu[0], 1);
    EXPECT_EQ(s.XinYu[3], 1);
    // Five buyers give three counted values: 15, 0 and 3 are in range, 16 and -1 are not. The sum
    // shows that the two rejected values did not land in some other slot. AnQuan (5, 0, 1) and
    // XingBie (2, 0, 1) come to three in the same way.
    EXPECT_EQ(std::accumulate(s.XinYu.begin(), s.XinYu.end(), 0), 3);
    EXPECT_EQ(std::accumulate(s.AnQuan.begin(), s.AnQuan.end(), 0), 3);
    EXPECT_EQ(std::accumulate(s.XingBie.begin(), s.XingBie.end(), 0), 3);
    // Two buyers belong to id 10: the first one, and the last one, whose codes are all -1. An
    // owner is therefore counted even when nothing else of the buyer is. Ids 99 and -1 match no
    // entry, which leaves 2 + 1 + 0 = 3.
    EXPECT_EQ(s.WeiXin[0], 2);
    EXPECT_EQ(s.WeiXin[1], 1);
    EXPECT_EQ(s.WeiXin[2], 0);
    EXPECT_EQ(std::accumulate(s.WeiXin.begin(), s.WeiXin.end(), 0), 3);

    // Works on a copy and takes the first buyer away again: XinYu[15] goes from 1 to 0, and the
    // owner's count from 2 to 1, because the other buyer of id 10 remains.
    BuyerStatistics taken = s;
    taken.count(buyers[0], weixin, -1);
    EXPECT_EQ(taken.XinYu[15], 0);
    EXPECT_EQ(taken.WeiXin[0], 1);
}

// Pins the limit of the owner table: id 50 sits at index 49 and is counted, id 51 at index 50 is
// left out without disturbing another slot. Both buyers still count in the tables of their codes,
// hence XinYu[1] is 2.
TEST(BuyerStatisticsTest, AnOwnerPastTheFiftiethAccountIsNotCounted)
{
    WeiXinList weixin(51);
    for (int i = 0; i < 51; ++i)
        weixin[i].WeiXinId = i + 1;
    const BuyerStatistics s = BuyerStatistics::of({buyerOf(51, 1, 1, 1), buyerOf(50, 1, 1, 1)}, weixin);
    EXPECT_EQ(s.WeiXin[49], 1);
    EXPECT_EQ(std::accumulate(s.WeiXin.begin(), s.WeiXin.end(), 0), 1);
    EXPECT_EQ(s.XinYu[1], 2);
}

class BackgroundLoadingTest : public OperationsTest {};

// Loads an account with more shops than there are task positions for two receivers at once, and
// checks that each gets its own filled lists, that the shops are complete although the tasks are
// not, and that the operator is told which shop was left out.
TEST_P(BackgroundLoadingTest, EveryRegisteredWindowGetsItsCopiesAndTheStateIsPublished)
{
    QList<qint32> shops;
    {
        CShuJuKu db;
        // Only another tool stores an eleventh shop, and tasks without their buyer.
        for (int i = 1; i <= 11; ++i) {
            CDianPu shop;
            shop.DianPu = QStringLiteral("店%1").arg(i);
            shops << storeStraight(shop);
        }
        for (qint32 shop : shops)
            storeStraight(task(shop, 1, 2018, 1, 1));
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
        // The addition just made is the newest entry recorded by the main window, so its id is
        // read from there. Another change placed between the two lines would make the last entry
        // the wrong one.
        const qint32 weixinId = mainWindow.first<CGuiShuWeiXin>(mainWindow.entries().size() - 1).WeiXinId;
        CYuTang owned = buyer(QStringLiteral("a"));
        owned.WeiXinId = weixinId;
        ASSERT_EQ(db.AddYuTang(owned), 1);
        ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("b"))), 1);
    }
    // Forgets whatever the preparation showed, so that the comparison at the end sees the loader's
    // messages only.
    prompter.clear();

    // Two receivers with separate lists. The second asks for tasks alone, which shows that a kind
    // wanted by both is delivered to both.
    struct Window {
        YuTangList buyers;
        DianPuList shops;
        RenWuLists tasks;
    } pool, keywordDialog;
    LoadHandOver handOver;
    ChangeRoutes::keepForLoading(
        handOver, {{Receiver::YuLanYuMiao, {.yuTang = &pool.buyers, .dianPu = &pool.shops, .renWu = &pool.tasks}},
                   {Receiver::ADDGuanJianZi, {.renWu = &keywordDialog.tasks}}});

    std::atomic<LoadState> state{LoadState::Loading};
    BackgroundLoader loader(handOver, state);
    bool loaded = false;
    // The queued connection runs the lambda in the thread the loader object lives in, which is
    // this one. The flag can therefore be a plain bool, but it is set only while this thread
    // processes events; a bare wait() would leave it false.
    QObject::connect(
        &loader, &BackgroundLoader::loaded, &loader, [&] { loaded = true; }, Qt::QueuedConnection);
    loader.start();
    ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    loader.wait();

    EXPECT_EQ(state.load(std::memory_order_acquire), LoadState::Loaded);
    ASSERT_EQ(pool.buyers.size(), 2);
    EXPECT_EQ(pool.buyers[1].WangWang, QStringLiteral("b"));
    EXPECT_EQ(pool.shops.size(), 11);
    // Tasks are kept by shop position: list k holds the single task stored for the k-th shop. The
    // eleventh shop has no position, so its task appears in no list and its name appears in the
    // message below.
    for (int k = 0; k < kShopPositions; ++k) {
        ASSERT_EQ(pool.tasks[k].size(), 1) << k;
        EXPECT_EQ(pool.tasks[k][0].DianPuId, shops[k]);
        EXPECT_EQ(keywordDialog.tasks[k][0].DianPuId, shops[k]);
    }
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("店铺超过10个,以下店铺的任务没有加载:店11")});
}

// An account without rows is a finished load, not a failed one: the state still becomes Loaded,
// the list stays empty and nothing is shown. No event loop is needed here, as the state is read
// directly after the thread has ended.
TEST_P(BackgroundLoadingTest, AnEmptyAccountStillFinishes)
{
    g_nSortId = 77;
    YuTangList buyers;
    LoadHandOver handOver;
    handOver.keep(LoadHandOver::Kind::YuTang, {.yuTang = &buyers});
    std::atomic<LoadState> state{LoadState::Loading};
    BackgroundLoader loader(handOver, state);
    loader.start();
    loader.wait();
    EXPECT_EQ(state.load(), LoadState::Loaded);
    EXPECT_TRUE(buyers.isEmpty());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

QUORVANE_ON_EVERY_BACKEND(BackgroundLoadingTest);

// Stands in for the personal centre page.
struct NoticePage {
    QStringList received;

    // The returned function holds a pointer to this page, so the page must stay in place and
    // outlive the watcher it is given to. The tests see to that by declaring the page first.
    NoticeWatcher::ShowNotice show()
    {
        return [this](const QString& text) { received << text; };
    }
};

// The watcher starts out knowing the old text, so reads 0 and 1 bring nothing new. Read 2 brings
// the first change, read 3 repeats it, read 4 brings the second, and later reads repeat the last
// text: two deliveries in all.
TEST(NoticeWatcherTest, HandsOverEachChangedTextOnceAndStopsCleanly)
{
    QStringList texts = {QStringLiteral("旧公告"), QStringLiteral("旧公告"), QStringLiteral("新公告"),
                         QStringLiteral("新公告"), QStringLiteral("再次更新")};
    std::atomic<int> reads{0};
    RecordingPrompter prompter;
    TestDatabase database(Backend::Sqlite);
    database.makeCurrent();
    NoticePage page;
    NoticeWatcher watcher(page.show(), QStringLiteral("旧公告"), std::chrono::milliseconds(5),
                          [&](CShuJuKu&, QString& text) {
                              const int i = reads++;
                              text = texts.value(std::min<int>(i, int(texts.size()) - 1));
                              return true;
                          });
    watcher.start();
    // Waits beyond the five scripted texts, so that a repeated delivery of the last one would show
    // up in the page.
    EXPECT_TRUE(processEventsUntil([&] { return reads >= 8; }));
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));
    EXPECT_TRUE(watcher.isFinished());
    EXPECT_EQ(page.received, QStringList({QStringLiteral("新公告"), QStringLiteral("再次更新")}));
}

TEST(NoticeWatcherTest, AFailedReadChangesNothing)
{
    RecordingPrompter prompter;
    TestDatabase database(Backend::Sqlite);
    database.makeCurrent();
    NoticePage page;
    std::atomic<int> reads{0};
    NoticeWatcher watcher(page.show(), QStringLiteral("公告"), std::chrono::milliseconds(5),
                          [&](CShuJuKu&, QString& text) {
                              ++reads;
                              // Leaves a different text behind on purpose: the return value alone
                              // decides whether the text counts, and this one must not reach the
                              // page.
                              text = QStringLiteral("读取失败的残留");
                              return false;
                          });
    watcher.start();
    EXPECT_TRUE(processEventsUntil([&] { return reads >= 3; }));
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));
    EXPECT_TRUE(page.received.isEmpty());
}

// Plays two outages through the reader's results. Five failing reads raise ten prompts, of which
// one per outage may be shown, and a failed read must also cost the watcher its connection.
TEST(NoticeWatcherTest, AnOutageIsToldOnceAndTheWatchGoesOnOnANewConnectionWhenTheServerIsBack)
{
    RecordingPrompter prompter;
    TestDatabase database(Backend::Sqlite);
    database.makeCurrent();
    NoticePage page;
    // Down for three reads, up for two, down for two, then up again with a new text.
    const QList<bool> up = {false, false, false, true, true, false, false, true};
    std::atomic<int> reads{0};
    QStringList connections; // the connection each read ran on
    // The reader runs on the watcher's thread, and a QStringList, unlike the atomic counter, needs
    // a lock to be shared.
    QMutex guard;
    NoticeWatcher watcher(page.show(), QStringLiteral("公告"), std::chrono::milliseconds(5),
                          [&](CShuJuKu& db, QString& text) {
                              const int i = reads++;
                              {
                                  QMutexLocker lock(&guard);
                                  connections << db.connection().connectionName();
                              }
                              // Reads past the end of the script count as up, so the number of
                              // reads made before the stop takes effect does not matter.
                              if (!up.value(i, true)) {
                                  prompt(QStringLiteral("连接数据库失败!\r\n错误信息:server closed the connection"));
                                  prompt(QStringLiteral("数据库没有连接:"));
                                  return false;
                              }
                              // The first recovery, at reads 3 and 4, returns the text the watcher
                              // already knows, so coming back from an outage delivers nothing by
                              // itself. Only read 7 brings a change.
                              text = i >= 7 ? QStringLiteral("新公告") : QStringLiteral("公告");
                              return true;
                          });
    watcher.start();
    EXPECT_TRUE(processEventsUntil([&] { return reads >= 9; }));
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));

    // Both entries are the first prompt of their outage; the second prompt of a failed read and
    // those of the following reads are held back. The successful reads in between are what make
    // the second outage worth telling again.
    EXPECT_EQ(prompter.shown(),
              QStringList(2, QStringLiteral("连接数据库失败!\r\n错误信息:server closed the connection")));
    EXPECT_EQ(page.received, QStringList{QStringLiteral("新公告")});
    QMutexLocker lock(&guard);
    for (int i : {1, 2, 3, 6, 7}) // every read after a failed one opens a new connection
        EXPECT_NE(connections[i], connections[i - 1]) << i;
    EXPECT_EQ(connections[4], connections[3]); // a good connection is kept
}

// Stops the watcher while a read is blocked: the first stop must give up after its time limit and
// return false, the second succeeds once the read is let go, and the text that read returns late
// must not be delivered.
TEST(NoticeWatcherTest, AReadStuckOnTheServerDoesNotHoldTheStopAndReachesNoPageAfterIt)
{
    RecordingPrompter prompter;
    TestDatabase database(Backend::Sqlite);
    database.makeCurrent();
    NoticePage page;
    // Shared with the thread, which may outlive this test's frame only in a failing run.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto started = std::make_shared<std::atomic<bool>>(false);
    NoticeWatcher watcher(page.show(), QStringLiteral("公告"), std::chrono::milliseconds(5),
                          [release, started](CShuJuKu&, QString& text) {
                              started->store(true);
                              while (!release->load())
                                  QThread::msleep(5);
                              text = QStringLiteral("迟到的公告");
                              return true;
                          });
    watcher.start();
    // Makes sure the read is really in progress. Otherwise the stop could come before the first
    // read and succeed at once.
    ASSERT_TRUE(processEventsUntil([&] { return started->load(); }));
    EXPECT_FALSE(watcher.stop(std::chrono::milliseconds(100)));
    release->store(true);
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));
    EXPECT_TRUE(page.received.isEmpty());
}

// What a server restart does to every session, done to the one of db only.
void endSessionOf(CShuJuKu& db)
{
    // The process id has to be asked for on db's own connection, since pg_backend_pid() names the
    // session that runs the query. The ending is then done from a second connection. With its
    // timeout of 10000 ms pg_terminate_backend waits until the session is gone, so the next query
    // on db is certain to meet a dead connection.
    QSqlQuery backend(db.connection().database());
    ASSERT_TRUE(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next());
    DatabaseConnection other(ConnectionSettings::current());
    QSqlQuery terminate(other.database());
    terminate.prepare(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"));
    terminate.addBindValue(backend.value(0));
    ASSERT_TRUE(terminate.exec() && terminate.next() && terminate.value(0).toBool());
}

// Lets one read succeed, then ends the session inside the second read just before its query. The
// operator must get a single message, and it must carry the server's own words about the
// termination.
TEST(NoticeWatcherTest, AConnectionLostDuringTheSessionIsToldWithItsReason)
{
    if (!postgresConfigured())
        GTEST_SKIP() << "an embedded database is never lost";
    RecordingPrompter prompter;
    TestDatabase database(Backend::Postgres);
    database.createSchema();
    database.makeCurrent();
    NoticePage page;
    std::atomic<int> reads{0};
    NoticeWatcher watcher(page.show(), QString(), std::chrono::milliseconds(5), [&](CShuJuKu& db, QString& text) {
        // The counter's old value is compared, so this is the second read: the connection has
        // already served one query and is lost in use, not refused when opened.
        if (reads++ == 1)
            endSessionOf(db);
        const bool read = db.QueryNotices() != CShuJuKu::kQueryFailed;
        text = db.szNotice;
        return read;
    });
    watcher.start();
    EXPECT_TRUE(processEventsUntil([&] { return reads >= 3; }));
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));

    const QStringList shown = prompter.shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("数据库没有连接:"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("terminat"))) << shown[0].toStdString();
}

// Of a server on several hosts (here the test server named twice), a session lost is a
// primary that may have gone to its standby: a new connection reads at once, and the
// operator hears nothing.
TEST(NoticeWatcherTest, OfAServerOnSeveralHostsALostSessionIsReplacedAtOnceWithoutAWord)
{
    if (!postgresConfigured())
        GTEST_SKIP() << "an embedded database is never lost";
    RecordingPrompter prompter;
    TestDatabase database(Backend::Postgres);
    database.createSchema();
    ConnectionSettings twice = database.settings();
    // A comma-separated server is how the PostgreSQL client library takes several hosts. Naming
    // the same one twice makes the settings count as several hosts while both entries can be
    // reached.
    twice.server = twice.server + u',' + twice.server;
    ConnectionSettings::setCurrent(twice);
    NoticePage page;
    std::atomic<int> reads{0};
    QStringList connections;
    QMutex guard;
    NoticeWatcher watcher(page.show(), QString(), std::chrono::milliseconds(5), [&](CShuJuKu& db, QString& text) {
        {
            QMutexLocker lock(&guard);
            connections << db.connection().connectionName();
        }
        if (reads++ == 1)
            endSessionOf(db);
        const bool read = db.QueryNotices() != CShuJuKu::kQueryFailed;
        text = db.szNotice;
        return read;
    });
    watcher.start();
    // The name is recorded before the counter rises, so four reads mean at least four entries,
    // enough for the indexes checked below.
    EXPECT_TRUE(processEventsUntil([&] { return reads >= 4; }));
    EXPECT_TRUE(watcher.stop(std::chrono::seconds(10)));
    EXPECT_EQ(prompter.shown(), QStringList());
    QMutexLocker lock(&guard);
    // Reads 0 and 1 share a connection, as the session is ended only after read 1 has recorded its
    // name. Read 2 must run on a new one, and read 3 must keep it, which shows that the
    // replacement happens once and not at every read.
    EXPECT_EQ(connections[1], connections[0]);
    EXPECT_NE(connections[2], connections[1]); // the lost one replaced
    EXPECT_EQ(connections[3], connections[2]);
}

} // namespace
