// What a change costs across the internet: on a shared server every write of the account,
// refused or made, is one round trip on the connection the thread keeps, and a connection
// the link lost is replaced at the next operation.
#include "store/ChangeLogTail.h"
#include "store/KeptConnection.h"
#include "store/PostgresRows.h"
#include "store/PublishedChange.h"
#include "tests/support/LinkProxy.h"
#include "tests/support/OpenTransaction.h"
#include "tests/support/OperationsFixture.h"

namespace {

class RoundTripTest : public OperationsTest {
protected:
    void SetUp() override
    {
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "the embedded database has no link";
        OperationsTest::SetUp();
        const ConnectionSettings::ServerAddress address = database.settings().serverAddress();
        // A delay keeps the client's words and the server's answers apart, so each turn counts.
        proxy = std::make_unique<LinkProxy>(address.host.toStdString(), address.port.value_or(5432),
                                            LinkProxy::Link{std::chrono::milliseconds(5)});
        ASSERT_TRUE(proxy->listening());
        ConnectionSettings throughLink = database.settings();
        throughLink.server = QStringLiteral("127.0.0.1:%1").arg(proxy->port());
        ConnectionSettings::setCurrent(throughLink);
    }

    // The round trips that operation takes, and the connections it opens.
    template <typename F>
    std::pair<std::int64_t, std::int64_t> cost(F operation)
    {
        proxy->resetCounts();
        operation();
        return {proxy->roundTrips(), proxy->connectionsOpened()};
    }

    KeptConnection kept;
    RecordingMainWindow window;
    std::unique_ptr<LinkProxy> proxy;
};

TEST_P(RoundTripTest, EveryWriteMadeOrRefusedIsOneRoundTripOnTheKeptConnection)
{
    const qint32 shop = [] {
        CShuJuKu db; // opens the kept connection, as the login does
        return db.AddDianPu(QStringLiteral("店铺一"));
    }();
    ASSERT_EQ(shop, CShuJuKu::kDone);
    const CDianPu stored = window.first<CDianPu>();

    using Cost = std::pair<std::int64_t, std::int64_t>;
    const Cost oneTripNoConnection{1, 0};
    EXPECT_EQ(cost([] { EXPECT_EQ(CShuJuKu().AddYuTang(Sample::buyer(QStringLiteral("tb_1"))), CShuJuKu::kDone); }),
              oneTripNoConnection);
    const CYuTang buyer = window.first<CYuTang>(1);
    CYuTang changed = buyer;
    changed.BeiZhu = QStringLiteral("常客");
    EXPECT_EQ(cost([&] { EXPECT_EQ(CShuJuKu().UpdateYuTang(buyer, changed), CShuJuKu::kDone); }), oneTripNoConnection);
    EXPECT_EQ(
        cost([] { EXPECT_EQ(CShuJuKu().AddYuTang(Sample::buyer(QStringLiteral("tb_1"))), CShuJuKu::kRefusedTaken); }),
        oneTripNoConnection);
    EXPECT_EQ(cost([&] { EXPECT_EQ(CShuJuKu().DeleteYuTang(changed), CShuJuKu::kDone); }), oneTripNoConnection);
    EXPECT_EQ(cost([&] { EXPECT_EQ(CShuJuKu().UpdateDianPu(stored, QStringLiteral("店铺二")), CShuJuKu::kDone); }),
              oneTripNoConnection);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ?"), {kOwner}),
              QStringList{QStringLiteral("店铺二")});
    // Each stored change's log entry came within its trip; the refused one has none.
    EXPECT_EQ(sql(QStringLiteral("SELECT CAST(Position AS text) || ' ' || Summary FROM ChangeLog WHERE SortId = ? "
                                 "ORDER BY Position"),
                  {kOwner}),
              (QStringList{QStringLiteral("1 新增店铺 店铺一"), QStringLiteral("2 新增鱼苗 tb_1"),
                           QStringLiteral("3 修改鱼苗 tb_1"), QStringLiteral("4 删除鱼苗 tb_1"),
                           QStringLiteral("5 店铺 店铺一 改名为 店铺二")}));
}

TEST_P(RoundTripTest, AConnectionTheLinkLostIsOpenedAgainAtTheNextOperation)
{
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);
    proxy->cutAll();
    // The write that finds the link gone opens it again to find out whether it was stored,
    // says that it was not, and nothing is announced; the next write finds the link open.
    window.clear();
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组二")), CShuJuKu::kFailed);
    EXPECT_TRUE(window.entries().empty());
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("与服务器的连接中断，本次修改没有保存。")});

    const auto [trips, connections] = cost([] { EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组三")), 1); });
    EXPECT_EQ(trips, 1);
    EXPECT_EQ(connections, 0);
    EXPECT_EQ(sql(QStringLiteral("SELECT FenZu FROM FenZu WHERE SortId = ? ORDER BY FenZuId"), {kOwner}),
              (QStringList{QStringLiteral("分组一"), QStringLiteral("分组三")}));
}

TEST_P(RoundTripTest, AWriteWhoseAnswerTheLinkLostIsFoundOutAndNeitherLostNorDoubled)
{
    using Direction = LinkProxy::Direction;
    // Cut while the write goes out (before any of it, in its middle) and while its answer
    // comes back (before any of it, in its middle): the server has committed by the time
    // it answers.
    const struct {
        Direction direction;
        std::int64_t bytes;
        bool committed;
    } cuts[] = {{Direction::ToServer, 0, false}, {Direction::ToServer, 60, false}, {Direction::ToServer, 500, false},
                {Direction::ToClient, 0, true},  {Direction::ToClient, 20, true},  {Direction::ToClient, 80, true}};
    const QString notStored = QStringLiteral("与服务器的连接中断，本次修改没有保存。");
    int n = 0;
    for (const auto& c : cuts) {
        const QString name = QStringLiteral("分组%1").arg(++n);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(CShuJuKu().IsOpen()); // the kept connection, open and idle
        window.clear();
        prompter.clear();
        proxy->cutAfter(c.direction, c.bytes);
        const int answer = CShuJuKu().AddFenZu(name);
        proxy->cutAfter(c.direction, -1); // in case the write's words were fewer
        const int stored = sql(QStringLiteral("SELECT count(*) FROM FenZu WHERE SortId = ? AND FenZu = ?"),
                               {kOwner, name})
                               .value(0)
                               .toInt();
        EXPECT_LE(stored, 1);
        if (c.committed)
            EXPECT_EQ(stored, 1);
        EXPECT_EQ(answer, stored ? CShuJuKu::kDone : CShuJuKu::kFailed);
        EXPECT_EQ(window.entries().size(), size_t(stored));
        EXPECT_EQ(prompter.shown(), stored ? QStringList{} : QStringList{notStored});
    }
    // A delete whose answer is lost is found out the same way.
    const CFenZu group = window.first<CFenZu>();
    window.clear();
    prompter.clear();
    proxy->cutAfter(Direction::ToClient, 0);
    EXPECT_EQ(CShuJuKu().DeleteFenZu(group), CShuJuKu::kDone);
    EXPECT_EQ(window.entries().size(), 1u);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM FenZu WHERE FenZuId = ?"), {group.FenZuId}),
              QStringList{QStringLiteral("0")});
}

TEST_P(RoundTripTest, AWriteThatCannotHaveTheAccountsLockInTimeIsRefusedAsBusyAndStoresNothing)
{
    // Another client of the account holds its lock and does not let go.
    {
        OpenTransaction holder(database.settings());
        ASSERT_EQ(holder.error(), QString());
        const PublishedChange::Lock lock = PublishedChange::accountLock();
        QSqlQuery take(holder.database());
        take.prepare(lock.sql);
        for (const QVariant& v : lock.values)
            take.addBindValue(v);
        ASSERT_TRUE(take.exec()) << take.lastError().text().toStdString();

        EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kFailed);
        EXPECT_EQ(prompter.shown(),
                  QStringList{QStringLiteral("这个账号的另一台电脑正在保存修改,请稍后再试。本次修改没有保存。")});
        EXPECT_TRUE(window.entries().empty());
    }
    // Once the lock is free the same write goes through.
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM FenZu WHERE SortId = ?"), {kOwner}), QStringList{"1"});
}

TEST_P(RoundTripTest, AWakeUpCostsOneRoundTripToReadTheTailAndItsRows)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("店铺一")), CShuJuKu::kDone);
    ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("tb_1"))), CShuJuKu::kDone);
    CShuJuKu listener;
    PGconn* server = postgresHandle(listener.connection().database());
    std::optional<ChangeLogTail::Tail> tail;
    const auto read = [&](qint64 after) {
        return cost([&] { tail = ChangeLogTail::read(server, kOwner, after, 1000, QStringLiteral("another client")); });
    };
    const std::pair<std::int64_t, std::int64_t> oneTripNoConnection{1, 0};
    EXPECT_EQ(read(0), oneTripNoConnection);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->changes.size(), 2u);
    EXPECT_EQ(read(tail->upTo), oneTripNoConnection) << "a forged wake-up: an empty tail";
    ASSERT_TRUE(tail);
    EXPECT_TRUE(tail->changes.empty());
}

QUORVANE_ON_EVERY_BACKEND(RoundTripTest);

} // namespace
