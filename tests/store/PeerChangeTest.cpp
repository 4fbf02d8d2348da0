/*
 * Checks what a change made by one client leaves for the account's other clients on PostgreSQL: an
 * empty notification on the account's channel and a log entry from which the row is read as now
 * stored. The fixture keeps a second CShuJuKu that listens, while the tests write through their
 * own and sometimes through plain SQL. Notifications gather in received as the event loop runs,
 * and expectWakeUps() compares their total; tailAfter() and readBack() read the log over the
 * listener's connection. The first test stands apart and covers operation ids.
 */
#include "store/PeerChange.h"

#include "store/BuyerBatch.h"
#include "store/ChangeLogTail.h"
#include "store/PostgresRows.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"

#include <QSqlDriver>
#include <functional>
#include <map>

namespace {

// The log reader leaves out changes of the client it is given, so reading under a name other than
// this process's shows what the tests write.
const QString kOtherClient = QStringLiteral("another-client");

// A buyer whose every text is as long as its field allows, of characters JSON escapes.
CYuTang fullBuyer()
{
    CYuTang b;
    // decltype(text) is a reference here, so it is decayed before maxLength can be named. U+0001
    // takes six characters when JSON escapes it, so the texts grow about sixfold.
    const auto fill = [](auto& text) { text = QString(std::decay_t<decltype(text)>::maxLength, QChar(1)); };
    fill(b.WangWang);
    fill(b.WeiXin);
    fill(b.XingMing);
    fill(b.ShouJi);
    fill(b.Sheng);
    fill(b.Shi);
    fill(b.Qu);
    fill(b.XiangXi);
    fill(b.BeiZhu);
    b.YuTangId = 41;
    return b;
}

TEST(PeerChangeTest, AnOperationIdIsKnownForItsOwnClientsOnly)
{
    // The client's name is shared by the whole process. It is client-a just long enough to make
    // one id, then a name of its own for the tests that follow.
    PeerChange::setThisClient(QStringLiteral("client-a"));
    const QString made = PeerChange::newOperation();
    PeerChange::setThisClient(QStringLiteral("client-of-the-test-process"));
    // An id belongs to a client when it starts with that client's name and a slash: "client-a/"
    // does, "client-a" does not, and "client-" does not match an id of client-a.
    const struct {
        QString operation;
        QString client;
        bool own;
    } cases[] = {
        {made, QStringLiteral("client-a"), true},
        {made, QStringLiteral("client-b"), false},
        {made, QStringLiteral("client-"), false},
        {made, QString(), false},
        {QStringLiteral("client-a"), QStringLiteral("client-a"), false},
        {QStringLiteral("client-a/"), QStringLiteral("client-a"), true},
        {QString(), QStringLiteral("client-a"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerChange::madeBy(c.operation, c.client), c.own)
            << c.operation.toStdString() << " by " << c.client.toStdString();
    EXPECT_NE(PeerChange::newOperation(), PeerChange::newOperation());
}

// What PostgreSQL hands a listener of the account's channel.
class WakeUpTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from here and keeps the test body from running, so on the embedded
        // backend neither the base SetUp() nor the listener is started.
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "only a shared server has other clients";
        OperationsTest::SetUp();
        listener = std::make_unique<CShuJuKu>();
        QSqlDriver* driver = listener->connection().database().driver();
        // Connected before the subscription, so no notification can arrive unheard.
        QObject::connect(driver, &QSqlDriver::notification, &context,
                         [this](const QString& channel, QSqlDriver::NotificationSource, const QVariant& payload) {
                             received.push_back({channel, payload.toString().toUtf8()});
                         });
        for (const qint32 account : {kOwner, kOther}) {
            const std::optional<QString> channel = PeerChange::channelOf(listener->connection(), account);
            ASSERT_TRUE(channel);
            channels[account] = *channel;
            ASSERT_TRUE(driver->subscribeToNotification(*channel));
        }
        // Each account's channel is a name of its own.
        EXPECT_NE(channels[kOwner], channels[kOther]);
    }

    // Waits for count wake-ups, then a little for any more.
    void expectWakeUps(size_t count)
    {
        // count is the total since SetUp(), because received is never emptied: after
        // expectWakeUps(1), three more changes call for expectWakeUps(4). The 100 ms let a surplus
        // one come in.
        EXPECT_TRUE(processEventsUntil([&] { return received.size() >= count; }));
        processEventsFor(100);
        EXPECT_EQ(received.size(), count);
        for (const auto& [channel, payload] : received)
            EXPECT_TRUE(payload.isEmpty()) << payload.toStdString();
    }

    // The log after position, as another client of kOwner reads it on its connection.
    ChangeLogTail::Tail tailAfter(qint64 position)
    {
        const std::optional<ChangeLogTail::Tail> tail = ChangeLogTail::read(
            postgresHandle(listener->connection().database()), kOwner, position, 1000, kOtherClient);
        EXPECT_TRUE(tail);
        return tail.value_or(ChangeLogTail::Tail{});
    }

    // The row of the change at index of the tail after position.
    template <typename Record>
    std::optional<Record> readBack(qint64 position, size_t index)
    {
        // index counts from the entry after position, so readBack(1, 0) is the log's second entry.
        // The answer is empty when there is no such entry, when it concerns another kind of record
        // or when the row is deleted.
        const ChangeLogTail::Tail tail = tailAfter(position);
        EXPECT_LT(index, tail.changes.size());
        // EXPECT_LT does not end the function, so the index is tested again before it is used.
        if (index >= tail.changes.size() || !std::holds_alternative<RowNow<Record>>(tail.changes[index].state))
            return std::nullopt;
        return std::get<RowNow<Record>>(tail.changes[index].state).row;
    }

    // The account's log holds no entry after the count it held before but the next change's.
    void expectNothingLoggedSince(CShuJuKu& db, qint64 logged)
    {
        // Makes one good change and expects it alone at position logged + 1, so with logged = 1 it
        // must be 2. An entry left by a refused change would take that place. This adds to the log
        // itself, so it comes last in a test.
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
        const ChangeLogTail::Tail tail = tailAfter(logged);
        ASSERT_EQ(tail.changes.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<RowNow<CGuiShuWeiXin>>(tail.changes[0].state));
        EXPECT_EQ(tail.changes[0].position, logged + 1);
    }

    QObject context;
    std::unique_ptr<CShuJuKu> listener;
    std::map<qint32, QString> channels;
    std::vector<std::pair<QString, QByteArray>> received;
};

TEST_P(WakeUpTest, EveryChangeWakesTheAccountsChannelWithNothingAndTheLogNamesItsRowAsNowStored)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    expectWakeUps(1);
    EXPECT_EQ(received[0].first, channels[kOwner]);
    EXPECT_EQ(readBack<CDianPu>(0, 0)->DianPu, QStringLiteral("旗舰店"));
    EXPECT_EQ(readBack<CDianPu>(0, 0)->DianPuId, shop.DianPuId); // the id the server gave

    ASSERT_EQ(db.UpdateDianPu(shop, QStringLiteral("专卖店")), 1);
    const CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    ASSERT_EQ(db.AddYuTang(buyer), 1);
    // Entry 2 is the third announcement, after the shop's insert and rename; the delete needs the
    // buyer as stored.
    const CYuTang stored = mainWindow.first<CYuTang>(2);
    ASSERT_EQ(db.DeleteYuTang(stored), 1);
    expectWakeUps(4);
    // Each entry names its row as the database holds it now, in the log's order.
    const ChangeLogTail::Tail tail = tailAfter(0);
    ASSERT_EQ(tail.changes.size(), 4u);
    EXPECT_EQ(tail.upTo, 4);
    EXPECT_FALSE(tail.more);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(tail.changes[k].position, qint64(k + 1));
    // This entry was logged while the shop was still 旗舰店, but the state is the row as it is now,
    // so both entries show the new name.
    EXPECT_EQ(std::get<RowNow<CDianPu>>(tail.changes[0].state).row->DianPu, QStringLiteral("专卖店"));
    EXPECT_EQ(std::get<RowNow<CDianPu>>(tail.changes[1].state).row->DianPu, QStringLiteral("专卖店"));
    // The buyer's insert and delete both point to a row that is gone: the id remains and the row
    // is empty.
    for (size_t k : {2, 3}) {
        const auto& gone = std::get<RowNow<CYuTang>>(tail.changes[k].state);
        EXPECT_EQ(gone.id, stored.YuTangId);
        EXPECT_FALSE(gone.row);
    }
    // The writing client leaves its own changes out of what it reads.
    const std::optional<ChangeLogTail::Tail> own = ChangeLogTail::read(
        postgresHandle(listener->connection().database()), kOwner, 0, 1000, PeerChange::thisClient());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->changes.empty());
    // upTo still moves past the reader's own entries, so the next read can start after them.
    EXPECT_EQ(own->upTo, 4);
}

TEST_P(WakeUpTest, AFailedChangeWakesNobodyAndAnotherAccountsChangeWakesOnlyItsOwnChannel)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    expectWakeUps(1);
    // Makes the server itself refuse one name. The shop already stored passes the check, so the
    // constraint can be added.
    sql(QStringLiteral("ALTER TABLE DianPu ADD CONSTRAINT no_bad_name CHECK (DianPu <> '坏名')"));
    EXPECT_EQ(db.AddDianPu(QStringLiteral("坏名")), 0);
    asOther([] {
        CShuJuKu other;
        return other.AddDianPu(QStringLiteral("别家店"));
    });
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    // The shop, the other account's shop and the CGiuShuWeiXin record make three; a wake-up from
    // the refused shop would be a fourth.
    expectWakeUps(3);
    EXPECT_EQ(received[1].first, channels[kOther]);
    EXPECT_EQ(received[2].first, channels[kOwner]);
    EXPECT_EQ(tailAfter(1).changes.size(), 1u);
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOwner), 1);
}

TEST_P(WakeUpTest, AChangeOfTheLargestBuyerIsReadBackWhole)
{
    CYuTang old = fullBuyer();
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(old), 1);
    old = mainWindow.first<CYuTang>(0);
    CYuTang now = old;
    now.BeiZhu = QString(decltype(now.BeiZhu)::maxLength, QChar(2));
    now.XinYu = 7;
    ASSERT_EQ(db.UpdateYuTang(old, now), 1);
    const std::optional<CYuTang> arrived = readBack<CYuTang>(1, 0);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(*arrived == now);
    EXPECT_EQ(arrived->XinYu, 7); // the one field the buyer equality leaves out
    EXPECT_EQ(arrived->BeiZhu, now.BeiZhu);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(WakeUpTest, AChangeOfARowAnotherClientChangedIsNotLogged)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("X店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    // Plain SQL plays the other client and leaves no log entry. The update and the delete below
    // still carry X店 as the old value, so both must be refused.
    sql(QStringLiteral("UPDATE DianPu SET DianPu = 'Y店'"));
    EXPECT_EQ(db.UpdateDianPu(shop, QStringLiteral("Z店")), CShuJuKu::kChangedElsewhere);
    EXPECT_EQ(db.DeleteDianPu(shop), CShuJuKu::kChangedElsewhere);
    expectNothingLoggedSince(db, 1);
}

TEST_P(WakeUpTest, AChangeTheServerRefusesAtCommitIsNeitherAnnouncedNorLoggedNorWakesAnybody)
{
    // A rule the server checks only when the transaction commits.
    sql(QStringLiteral("CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF to_jsonb(NEW)::text LIKE '%坏%' THEN RAISE EXCEPTION 'refused at commit'; END IF; "
                       "RETURN NULL; END $$"));
    // The triggers are deferred, so the statement itself succeeds and the failure comes from the
    // commit. A change announced or reported as done before that would be caught here.
    for (const QString& table : {QStringLiteral("DianPu"), QStringLiteral("YuTang")})
        sql(QStringLiteral("CREATE CONSTRAINT TRIGGER refused_at_commit AFTER INSERT OR UPDATE ON %1 DEFERRABLE "
                           "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()")
                .arg(table));
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("好店")), 1);
    const CDianPu shop = mainWindow.first<CDianPu>(0);
    expectWakeUps(1);
    mainWindow.clear();
    prompter.clear();

    YuTangList batch{Sample::buyer(QStringLiteral("坏买家"))};
    const struct {
        const char* name;
        std::function<bool()> refused;
    } cases[] = {
        {"an insert", [&] { return db.AddDianPu(QStringLiteral("坏店")) == CShuJuKu::kFailed; }},
        {"an update", [&] { return db.UpdateDianPu(shop, QStringLiteral("坏店")) == CShuJuKu::kFailed; }},
        {"a batch",
         [&] {
             const BuyerBatch::Outcome outcome = BuyerBatch::store(db.connection(), batch);
             return !outcome.stored && outcome.buyers.isEmpty() && !outcome.failure.isEmpty();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.refused());
        EXPECT_TRUE(mainWindow.entries().empty());
    }
    EXPECT_EQ(prompter.shown().size(), 2); // the insert's and the update's; the import tells its own
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu")), QStringList{QStringLiteral("好店")});
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 0);
    // Still the wake-up of 好店: clearing mainWindow does not empty received.
    expectWakeUps(1);
    expectNothingLoggedSince(db, 1);
}

TEST_P(WakeUpTest, ABatchWhoseEveryBuyerWasRefusedLogsNothing)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("tb_a"))), 1);
    expectWakeUps(1);
    mainWindow.clear();
    const BuyerBatch::Outcome outcome =
        BuyerBatch::store(db.connection(), YuTangList{Sample::buyer(QStringLiteral("tb_a"))});
    EXPECT_TRUE(outcome.stored);
    // The batch counts as stored though its one buyer was refused; taken holds that buyer's index
    // in the list.
    EXPECT_EQ(outcome.taken, QList<qsizetype>{0});
    EXPECT_TRUE(mainWindow.entries().empty());
    expectWakeUps(1);
    expectNothingLoggedSince(db, 1);
}

QUORVANE_ON_EVERY_BACKEND(WakeUpTest);

} // namespace
