#include "app/CTarnwickDlg.h"
#include "app/ChangeListener.h"
#include "app/Commands.h"
#include "app/PeerChangeIntake.h"
#include "store/CopyKeeper.h"
#include "store/PeerChange.h"
#include "store/PublishedChange.h"
#include "store/Statement.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OperationsFixture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace std::chrono_literals;

// One client's copies of every kind, kept the way every window keeps them. The client
// whose store is this process's takes its own changes as the change sink; a listening
// client compares other clients' rows with these same copies.
class ClientCopies final : public QWidget, public CopyKeeper, public ChangeSink {
public:
    // Decides who feeds the copies. B has to be Elsewhere: as the process's sink it would receive
    // A's changes directly, and the tests would prove nothing about notices.
    enum class Store { OfThisProcess, Elsewhere };

    // The base receives the addresses of lists that are declared below and not yet constructed, so
    // its constructor may keep these pointers but must not read through them.
    explicit ClientCopies(Store store)
        : CopyKeeper({.yuTang = &buyers,
                      .weiXin = &weixins,
                      .dianPu = &shops,
                      .huoHao = &items,
                      .guanJianZi = &keywords,
                      .renWu = &tasks,
                      .fenZu = &groups,
                      .duanYu = &phrases})
    {
        if (store == Store::OfThisProcess)
            m_installed.emplace(*this);
    }

    // A's own changes go through the keeper's deliver and end in one of the followed overloads,
    // where they are counted.
    void take(const ChangeMessage& change) override { deliver(change, *this); }

    // Follows the account's changes as the client id.
    void listen(const QString& id)
    {
        // The intake comes first because the listener's row callback dereferences it.
        intake = std::make_unique<PeerChangeIntake>(*this, keptCopies());
        listener = std::make_unique<ChangeListener>(
            ConnectionSettings::current(), g_nSortId, id, [this](const PeerRow& c) { intake->take(c); },
            [this] { ++missed; }, 50ms);
        listener->start();
    }

    YuTangList buyers;
    WeiXinList weixins;
    DianPuList shops;
    HuoHaoList items;
    GuanJianZiList keywords;
    RenWuLists tasks;
    FenZuList groups;
    DuanYuList phrases;
    // Counts changes that reached the copies, not notices heard: a notice that matches what the
    // copies already hold leaves it alone, which the forged notices below rely on.
    int changes = 0;
    // Counts how often the listener said that changes may have been lost.
    int missed = 0;
    std::unique_ptr<PeerChangeIntake> intake;
    // Declared after the intake and the counters, so it is destroyed before them; its callbacks
    // use them through this.
    std::unique_ptr<ChangeListener> listener;

protected:
    // The overloads ignore the position and just count, one for each of the eight kinds handed to
    // the keeper, so an unexpected change of any of these kinds shows up in the total.
    void followed(const Change<CYuTang>&, qsizetype) override { ++changes; }
    void followed(const Change<CGuiShuWeiXin>&, qsizetype) override { ++changes; }
    void followed(const Change<CDianPu>&, qsizetype) override { ++changes; }
    void followed(const Change<CHuoHao>&, qsizetype) override { ++changes; }
    void followed(const Change<CGuanJianZi>&, qsizetype) override { ++changes; }
    void followed(const Change<CRenWu>&, qsizetype) override { ++changes; }
    void followed(const Change<CFenZu>&, qsizetype) override { ++changes; }
    void followed(const Change<CDuanYu>&, qsizetype) override { ++changes; }

private:
    // Stays empty for a client whose store is elsewhere. As the last member it is destroyed first,
    // so the installation ends while the lists still exist.
    std::optional<ScopedChangeSink> m_installed;
};

// What a client's copies hold, as one comparable text.
QStringList contents(const ClientCopies& c)
{
    // Kinds come in a fixed order and rows in list order, so two clients are equal only if their
    // rows also stand in the same order. Just the fields written here are compared; a difference
    // in another field goes unnoticed.
    QStringList lines;
    for (const CDianPu& s : c.shops)
        lines << QStringLiteral("shop %1 %2").arg(s.DianPuId).arg(s.DianPu.str());
    for (const CYuTang& b : c.buyers)
        lines
            << QStringLiteral("buyer %1 %2 %3 %4").arg(b.YuTangId).arg(b.WangWang.str(), b.XingMing.str()).arg(b.XinYu);
    for (const CGuiShuWeiXin& w : c.weixins)
        lines << QStringLiteral("weixin %1 %2").arg(w.WeiXinId).arg(w.WeiXin.str());
    for (const CHuoHao& i : c.items)
        lines << QStringLiteral("item %1 %2 %3").arg(i.HuoHaoId).arg(i.HuoHao.str()).arg(i.BenJin);
    for (const CGuanJianZi& k : c.keywords)
        lines << QStringLiteral("keyword %1 %2").arg(k.GuanJianZiId).arg(k.GuanJianZi.str());
    for (const CFenZu& g : c.groups)
        lines << QStringLiteral("group %1 %2").arg(g.FenZuId).arg(g.FenZu.str());
    for (const CDuanYu& p : c.phrases)
        lines << QStringLiteral("phrase %1 %2").arg(p.DuanYuId).arg(p.DuanYu.str());
    for (int k = 0; k < kShopPositions; ++k) {
        // Tasks are kept by the position of their shop, and the position k is part of the text. A
        // task that B left under its old shop therefore differs from A's even when its own fields
        // agree.
        for (const CRenWu& t : c.tasks[size_t(k)])
            lines << QStringLiteral("task %1 at %2: %3 %4-%5-%6")
                         .arg(t.RenWuId)
                         .arg(k)
                         .arg(t.YongJin)
                         .arg(t.Nian)
                         .arg(t.Yue)
                         .arg(t.Ri);
    }
    return lines;
}

// Drops every connection to the test database but the one that drops them, as a server
// restart does.
void dropConnections()
{
    CShuJuKu admin;
    QSqlQuery query(admin.connection().database());
    // The database name spares sessions of other databases on the same server, and pg_backend_pid
    // spares the session running the query. A failed assertion returns from this helper only, not
    // from the test that called it.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                          "WHERE datname = current_database() AND pid <> pg_backend_pid()")));
}

// Two clients of the account kOwner on one PostgreSQL server, in one process: client A
// is the process's main window, and makes the changes; client B only listens.
class LiveChangesTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // Skipped before the base fixture is set up and before B listens, since there is no second
        // client to hear from.
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "clients of the embedded database are alone";
        OperationsTest::SetUp();
        // Set before anything is written, so that A's notices carry an id other than B's and B
        // does not take them for its own.
        PeerChange::setThisClient(QStringLiteral("client-a"));
        b.listen(QStringLiteral("client-b"));
        // PostgreSQL gives a session no notices sent before it began to listen, so a change made
        // earlier than this would never reach B.
        ASSERT_TRUE(processEventsUntil([&] { return b.listener->listening(); }));
    }
    void TearDown() override
    {
        // The id is shared by the whole process; left as it was, later tests would publish as
        // client-a.
        PeerChange::setThisClient(QStringLiteral("client-of-the-test-process"));
        OperationsTest::TearDown();
    }

    // Waits until B's copies hold what A's hold.
    void expectInStep()
    {
        // A's copies change inside the store call itself, so it is B that is waited for. Both
        // texts are built anew at each look, and printed on failure.
        EXPECT_TRUE(processEventsUntil([&] { return contents(b) == contents(a); }))
            << "A: " << contents(a).join(u'|').toStdString() << "\nB: " << contents(b).join(u'|').toStdString();
    }

    ClientCopies a{ClientCopies::Store::OfThisProcess};
    ClientCopies b{ClientCopies::Store::Elsewhere};
};

// Takes rows through addition, update, a move between shops and deletion. After a step A's copies
// supply the ids and old rows for the next one, and B has to catch up before its own lists are
// examined.
TEST_P(LiveChangesTest, BuyersShopsAndTasksOneClientChangesReachTheOthersCopies)
{
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    ASSERT_EQ(db.AddDianPu(QStringLiteral("专卖店")), 1);
    expectInStep();
    ASSERT_EQ(db.UpdateDianPu(a.shops[0], QStringLiteral("新旗舰店")), 1);
    CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    ASSERT_EQ(db.AddYuTang(buyer), 1);
    expectInStep();
    // A copy, because the update takes the old row and the new one side by side.
    CYuTang changed = a.buyers[0];
    changed.XingMing = QStringLiteral("李四");
    changed.XinYu = 9;
    ASSERT_EQ(db.UpdateYuTang(a.buyers[0], changed), 1);
    CRenWu added = task(a.shops[1].DianPuId, a.buyers[0].YuTangId, 2024, 5, 1);
    added.GuanJianZiId = storeStraight(CGuanJianZi()); // the store takes no task without its keyword
    ASSERT_EQ(db.AddRenWu(added), 1);
    expectInStep();
    // The task belongs to a.shops[1], so it must stand in position 1 of B's task lists as well.
    ASSERT_EQ(b.tasks[1].size(), 1);

    CRenWu moved = a.tasks[1][0];
    // A new shop id moves the task from position 1 to position 0, so B has to take it out of one
    // list and put it into another, besides following the new amount of 15.
    moved.DianPuId = a.shops[0].DianPuId;
    moved.YongJin = 15;
    ASSERT_EQ(db.UpdateRenWu(a.tasks[1][0], moved), 1);
    expectInStep();
    ASSERT_EQ(b.tasks[0].size(), 1);
    EXPECT_EQ(b.tasks[0][0].YongJin, 15);

    // The task goes before the buyer and shop rows. The shop at position 1 can go too, as the move
    // above has emptied it, which leaves the renamed shop as the one line in B's contents.
    ASSERT_EQ(db.DeleteRenWu(a.tasks[0][0]), 1);
    ASSERT_EQ(db.DeleteYuTang(a.buyers[0]), 1);
    ASSERT_EQ(db.DeleteDianPu(a.shops[1]), 1);
    expectInStep();
    EXPECT_EQ(contents(b), QStringList{QStringLiteral("shop %1 新旗舰店").arg(a.shops[0].DianPuId)});
    EXPECT_EQ(b.missed, 0);
}

TEST_P(LiveChangesTest, AClientsOwnChangeIsAppliedOnceNotTwice)
{
    // A now has two ways to learn of its own change: the sink, and a listener under the same id
    // the change is published with. The listener has to drop it.
    a.listen(QStringLiteral("client-a"));
    ASSERT_TRUE(processEventsUntil([&] { return a.listener->listening(); }));
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return b.changes == 1; }));
    processEventsFor(200); // A's listener heard the change as well as B's did
    // A second application would show as two changes or as two shops. It can only be ruled out by
    // waiting, hence the pause before these checks.
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(a.shops.size(), 1);
}

// Sends text on the account's channel, as anybody who learnt its name could.
void wakeUp(const QString& text = {})
{
    CShuJuKu db;
    Statement notify(db.connection(), QStringLiteral("SELECT pg_notify(?, ?)"),
                     {PeerChange::channelOf(db.connection(), g_nSortId).value_or(QString()), text});
    ASSERT_TRUE(notify.exec()) << notify.description().toStdString();
}

TEST_P(LiveChangesTest, AnotherAccountsChangesAndAFloodOfForgedWakeUpsBringNothing)
{
    asOther([] {
        CShuJuKu db;
        return db.AddDianPu(QStringLiteral("别家店"));
    });
    // However many, and whatever they say, they cost reads of an empty tail.
    for (int k = 0; k < 200; ++k)
        wakeUp(k % 2 ? QStringLiteral(R"({"client":"x","account":1,"message":%1,"id":99})").arg(WM_DIANPU_ADD)
                     : QString());
    processEventsFor(200);
    EXPECT_TRUE(contents(b).isEmpty());
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("本店")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return b.changes == 1; }));
    processEventsFor(100);
    EXPECT_EQ(contents(b), QStringList{QStringLiteral("shop %1 本店").arg(a.shops.last().DianPuId)});
    EXPECT_EQ(b.missed, 0);
}

// A notice of the account 1 that anybody could send on its channel, naming a row of
// message's table.
QString forgedNotice(int message, qint32 id)
{
    return QStringLiteral(R"({"client":"forger","account":1,"message":%2,"id":%3})").arg(message).arg(id);
}

QString forgedBatch(qint32 first, qint32 last)
{
    // Names a range of ids, both ends given, where a single notice has one id. The markers are
    // filled in ascending order here too.
    return QStringLiteral(R"({"client":"forger","account":1,"message":%2,"batch":{"first":%3,"last":%4}})")
        .arg(WM_YUTANG_ADD_BATCH)
        .arg(first)
        .arg(last);
}

TEST_P(LiveChangesTest, ForgedNoticesOfEveryKindChangeNothingAndOnlyTheLogIsFollowed)
{
    // A row of every kind, which B follows.
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("买家甲"))), 1);
    ASSERT_EQ(db.AddHuoHao(item(a.shops[0].DianPuId, QStringLiteral("A-1"))), 1);
    CGuanJianZi keyword;
    keyword.HuoHaoId = a.items[0].HuoHaoId;
    keyword.GuanJianZi = QStringLiteral("连衣裙");
    ASSERT_EQ(db.AddGuanJianZi(keyword), 1);
    CRenWu added = task(a.shops[0].DianPuId, a.buyers[0].YuTangId, 2024, 5, 1);
    added.HuoHaoId = a.items[0].HuoHaoId;
    added.GuanJianZiId = a.keywords[0].GuanJianZiId;
    ASSERT_EQ(db.AddRenWu(added), 1);
    ASSERT_EQ(db.AddFenZu(QStringLiteral("催付")), 1);
    CDuanYu phrase;
    phrase.FenZuId = a.groups[0].FenZuId;
    phrase.DuanYu = QStringLiteral("记得好评");
    ASSERT_EQ(db.AddDuanYu(phrase), 1);
    expectInStep();
    ASSERT_EQ(contents(b).size(), 8);

    // The other account's rows, and ids that no row has.
    CGuiShuWeiXin othersWeixin;
    othersWeixin.WeiXin = QStringLiteral("别家小号");
    CDianPu othersShop;
    othersShop.DianPu = QStringLiteral("别家店");
    CFenZu othersGroup;
    othersGroup.FenZu = QStringLiteral("别家组");
    CDuanYu othersPhrase;
    othersPhrase.DuanYu = QStringLiteral("别家短语");
    const struct {
        int firstMessage; // the table's addition; its update and deletion follow
        qint32 own;
        qint32 others;
    } tables[] = {
        {WM_YUTANG_ADD, a.buyers[0].YuTangId, storeStraight(buyer(QStringLiteral("别家买家")), kOther)},
        {WM_WEIXIN_ADD, a.weixins[0].WeiXinId, storeStraight(othersWeixin, kOther)},
        {WM_DIANPU_ADD, a.shops[0].DianPuId, storeStraight(othersShop, kOther)},
        {WM_HUOHAO_ADD, a.items[0].HuoHaoId, storeStraight(item(1, QStringLiteral("B-1")), kOther)},
        {WM_GUANJIANZI_ADD, a.keywords[0].GuanJianZiId, storeStraight(keyword, kOther)},
        {WM_RENWU_ADD, a.tasks[0][0].RenWuId, storeStraight(added, kOther)},
        {WM_FENZU_ADD, a.groups[0].FenZuId, storeStraight(othersGroup, kOther)},
        {WM_DUANYU_ADD, a.phrases[0].DuanYuId, storeStraight(othersPhrase, kOther)},
    };
    const int changesBefore = b.changes;
    QStringList notices;
    for (const auto& t : tables) {
        for (int message = t.firstMessage; message < t.firstMessage + 3; ++message) {
            for (const qint32 id : {t.own, t.others, t.others + 100000, -1})
                notices << forgedNotice(message, id);
        }
    }
    const qint32 ownBuyer = a.buyers[0].YuTangId;
    const qint32 othersBuyer = tables[0].others;
    notices << forgedBatch(ownBuyer, ownBuyer) << forgedBatch(othersBuyer, othersBuyer + 100000);
    for (const QString& notice : notices)
        wakeUp(notice);
    ASSERT_EQ(db.AddDianPu(QStringLiteral("后来的店")), 1);
    expectInStep();
    EXPECT_EQ(b.changes, changesBefore + 1); // the later shop only
    EXPECT_EQ(b.missed, 0);

    // Rows changed behind every client's back are followed once the log names them, and B
    // follows what it reads, not what the entry says happened.
    const CDianPu shop = a.shops[0];
    sql(QStringLiteral("UPDATE DianPu SET DianPu = '改过名的店' WHERE DianPuId = ?"), {shop.DianPuId});
    sql(QStringLiteral("DELETE FROM DuanYu WHERE DuanYuId = ?"), {a.phrases[0].DuanYuId});
    const qint32 newWeixin = storeStraight(othersWeixin);
    wakeUp();
    processEventsFor(200);
    EXPECT_EQ(b.changes, changesBefore + 1);
    const struct {
        const char* kind;
        const char* table;
        qint32 id;
    } entries[] = {{"delete", "DianPu", shop.DianPuId}, {"add", "DuanYu", a.phrases[0].DuanYuId},
                   {"delete", "WeiXin", newWeixin}};
    for (const auto& e : entries)
        sql(QStringLiteral("INSERT INTO ChangeLog (SortId, Kind, TableName, FirstId, LastId) VALUES (?, ?, ?, ?, ?)"),
            {kOwner, QString::fromLatin1(e.kind), QString::fromLatin1(e.table), e.id, e.id});
    wakeUp();
    ASSERT_TRUE(processEventsUntil([&] { return b.changes == changesBefore + 4; }));
    processEventsFor(100);
    EXPECT_EQ(b.shops[0].DianPu, QStringLiteral("改过名的店"));
    EXPECT_TRUE(b.phrases.isEmpty());
    ASSERT_EQ(b.weixins.size(), 2);
    EXPECT_EQ(b.weixins[1].WeiXin, QStringLiteral("别家小号"));
    EXPECT_EQ(b.changes, changesBefore + 4);
    EXPECT_EQ(b.missed, 0);
}

TEST_P(LiveChangesTest, ADroppedListeningConnectionCatchesUpFromTheLogAndAsksNothing)
{
    CShuJuKu before;
    ASSERT_EQ(before.AddDianPu(QStringLiteral("断开前的店")), 1);
    expectInStep();
    // The changes made while B cannot hear reach it once it is connected again.
    dropConnections();
    {
        CShuJuKu meanwhile;
        ASSERT_EQ(meanwhile.AddDianPu(QStringLiteral("断开时的店")), 1);
        ASSERT_EQ(meanwhile.AddYuTang(Sample::buyer(QStringLiteral("tb_断开时"))), 1);
        ASSERT_EQ(meanwhile.DeleteDianPu(a.shops.first()), 1);
    }
    expectInStep();
    ASSERT_TRUE(processEventsUntil([&] { return b.listener->listening(); }));
    CShuJuKu after;
    ASSERT_EQ(after.AddDianPu(QStringLiteral("恢复后的店")), 1);
    expectInStep();
    processEventsFor(200);
    EXPECT_EQ(b.missed, 0);
}

TEST_P(LiveChangesTest, AListenerNotYetListeningWhenALoadReadsSaysThatChangesMayHaveBeenMissed)
{
    // B listened before anybody asked: nothing to say.
    EXPECT_TRUE(b.listener->waitUntilListening(5s));
    int missed = 0;
    ChangeListener late(
        ConnectionSettings::current(), g_nSortId, QStringLiteral("client-c"), [](const PeerRow&) {}, [&] { ++missed; },
        50ms);
    EXPECT_FALSE(late.waitUntilListening(50ms)); // not even started: the load reads without it
    late.start();
    ASSERT_TRUE(processEventsUntil([&] { return missed == 1; }));
    EXPECT_TRUE(late.waitUntilListening(0ms));
    processEventsFor(200);
    EXPECT_EQ(missed, 1);
    EXPECT_EQ(b.missed, 0);
}

QUORVANE_ON_EVERY_BACKEND(LiveChangesTest);

// The real main window as client B, following another client.
class MainWindowFollowingTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // The window is built and starts following under this id. Only afterwards does the id
        // change to other-client, so what the tests store looks like another client's work and is
        // not dropped as the window's own.
        PeerChange::setThisClient(QStringLiteral("window-client"));
        window = std::make_unique<CTarnwickDlg>(
            CTarnwickDlg::Options{.configPath = dir.filePath("Config.ini"), .changeCheckInterval = 50ms});
        // The other client's own main window is the recording one.
        ChangeSink::install(&mainWindow);
        // The factory runs whenever the window makes this page, so created counts the makings and
        // shopsPage points at the latest. A reload destroys the page, so the pointer must not be
        // used between a reload and the next making.
        window->addPage(Command::YuLanRenWu, Page::YuLanRenWu, Receiver::YuLanRenWu, [this](QWidget*) {
            ++created;
            return shopsPage = new ClientCopies(ClientCopies::Store::Elsewhere);
        });
        window->startFollowingOtherClients();
        PeerChange::setThisClient(QStringLiteral("other-client"));
    }
    void TearDown() override
    {
        // The window goes first, while the client id and the base fixture it was built on are
        // still in place.
        window.reset();
        PeerChange::setThisClient(QStringLiteral("client-of-the-test-process"));
        OperationsTest::TearDown();
    }

    void finishLoading()
    {
        // The spy is connected before the load starts, so the signal cannot be missed.
        QSignalSpy finished(window.get(), &CTarnwickDlg::loadingFinished);
        window->startLoading();
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
        ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
        // Otherwise a later wait for the same closing message would be satisfied by this one.
        prompter.clear();
    }

    QTemporaryDir dir;
    std::unique_ptr<CTarnwickDlg> window;
    ClientCopies* shopsPage = nullptr;
    int created = 0;
};

TEST_P(MainWindowFollowingTest, AnotherClientsChangeMakesTheWindowsAndAfterADropTheyCatchUpWithoutAReload)
{
    if (GetParam() != Backend::Postgres) {
        EXPECT_EQ(window->changeListener(), nullptr);
        return;
    }
    ASSERT_NE(window->changeListener(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return window->changeListener()->listening(); }));
    finishLoading();
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("新店")), 1);
    ASSERT_TRUE(processEventsUntil([&] { return shopsPage && shopsPage->shops.size() == 1; }));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window->loadState(), LoadState::WindowsCreated);

    // After a drop the window reads what it missed from the account's log: no question,
    // no reload, the same windows.
    dropConnections();
    {
        CShuJuKu meanwhile;
        ASSERT_EQ(meanwhile.AddDianPu(QStringLiteral("又一家店")), 1);
    }
    ASSERT_TRUE(processEventsUntil([&] { return shopsPage->shops.size() == 2; }));
    EXPECT_EQ(shopsPage->shops[1].DianPu, QStringLiteral("又一家店"));
    processEventsFor(200);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window->loadState(), LoadState::WindowsCreated);
}

TEST_P(MainWindowFollowingTest, AChangeMadeWhileTheAccountLoadsIsAppliedOnlyWhenTheLoadDidNotSeeIt)
{
    if (GetParam() != Backend::Postgres)
        return;
    ASSERT_TRUE(processEventsUntil([&] { return window->changeListener()->listening(); }));
    // Committed before the load starts, heard while the account loads: the load sees it.
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("早店")), 1);
    processEventsFor(300);

    // Still open when the load takes its moment, and holding the load up until it commits:
    // the load does not see it.
    CShuJuKu writer;
    PublishedChange publication(writer.connection());
    Statement insertion(writer.connection(),
                        QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?) RETURNING DianPuId"),
                        {kOwner, QStringLiteral("晚店")});
    ASSERT_TRUE(insertion.exec() && insertion.query().next());
    CDianPu late;
    late.DianPuId = insertion.query().value(0).toInt();
    late.DianPu = QStringLiteral("晚店");
    ASSERT_TRUE(
        QSqlQuery(writer.connection().database()).exec(QStringLiteral("LOCK TABLE YuTang IN ACCESS EXCLUSIVE MODE")));
    QSignalSpy finished(window.get(), &CTarnwickDlg::loadingFinished);
    window->startLoading();
    // Other tests' databases on the same server may have waiting locks of their own.
    ASSERT_TRUE(processEventsUntil([&] {
        return sql(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND database = "
                                  "(SELECT oid FROM pg_database WHERE datname = current_database())")) ==
               QStringList{"1"};
    }));
    ASSERT_TRUE(publication.commit(LogEntry::of(Change<CDianPu>::added(late))));

    ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return shopsPage && shopsPage->shops.size() == 1; }));
    processEventsFor(200);
    ASSERT_EQ(shopsPage->shops.size(), 1);
    EXPECT_EQ(shopsPage->shops[0].DianPu, QStringLiteral("晚店"));
}

TEST_P(MainWindowFollowingTest, AReloadAskedForUnderAWindowsOwnBoxWaitsUntilTheBoxIsClosed)
{
    finishLoading();
    window->action(Command::YuLanRenWu)->trigger();
    ASSERT_EQ(created, 1);
    // Becomes null when the page is deleted, which a raw pointer could not tell.
    QPointer<ClientCopies> page = shopsPage;
    bool pageOutlivedItsBox = false;
    // The page asks something in a box of its own; meanwhile the account is to be read again.
    QTimer::singleShot(0, page, [&] {
        QDialog box(page);
        // Runs inside the box's own event loop: the reload is asked for after 20 ms and the box
        // stays open for another 300 ms, long enough for a reload that did not wait to delete the
        // page.
        QTimer::singleShot(20, &box, [&] {
            window->reloadAccount();
            QTimer::singleShot(300, &box, &QDialog::accept);
        });
        box.exec();
        // The page's own code goes on after its box, on its own members.
        pageOutlivedItsBox = !page.isNull() && page->shops.isEmpty();
    });
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    EXPECT_TRUE(pageOutlivedItsBox);
    // Once the box was closed the reload went ahead and took the old page with it.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(window->loadState(), LoadState::Loaded);
    window->action(Command::YuLanRenWu)->trigger();
    EXPECT_EQ(created, 2);
}

TEST_P(MainWindowFollowingTest, ATableThatCannotBeReadFailsTheLoadAndNoWindowIsMadeOverPartOfTheAccount)
{
    ASSERT_EQ(CShuJuKu().AddDianPu(QStringLiteral("旗舰店")), 1); // its tasks are read
    // With the table under another name the reading of tasks fails while the other tables can
    // still be read.
    sql(QStringLiteral("ALTER TABLE RenWu RENAME TO RenWuAway"));
    const QString question = QStringLiteral("没有读到任务,账号数据不完整,窗口暂不打开。是否重新读取?");
    prompter.scriptAnswer(false);
    window->startLoading();
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(question); }));
    EXPECT_EQ(prompter.shown().size(), 2); // the database's own words, then the question
    EXPECT_EQ(prompter.titles().last(), QStringLiteral("读取失败"));
    EXPECT_EQ(window->loadState(), LoadState::Failed);

    // A command asks again instead of making windows over part of the account.
    prompter.clear();
    // The table gets its name back before the command, so the load that this yes starts can
    // succeed.
    prompter.scriptAnswer(true);
    sql(QStringLiteral("ALTER TABLE RenWuAway RENAME TO RenWu"));
    window->action(Command::YuLanRenWu)->trigger();
    EXPECT_EQ(prompter.shown(), QStringList{question});
    // The command led to the question and a new load, not to a page; a second command after the
    // load makes it.
    EXPECT_EQ(created, 0);
    ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    window->action(Command::YuLanRenWu)->trigger();
    EXPECT_EQ(created, 1);
}

QUORVANE_ON_EVERY_BACKEND(MainWindowFollowingTest);

} // namespace
