/*
 * Starts the real main window on a PostgreSQL account whose local copy is current, behind,
 * unusable or absent, and checks that the window ends up equal to the server. A test typically
 * stores a copy with keep(), alters the account through changeMeanwhile(), then calls start() and
 * reads the status line, which tells where the data came from. Changes count as made by the client
 * last named through PeerChange::setThisClient(), so that name has to be set before a change or a
 * start. A second fixture plants a copy beside the embedded database and checks that it is neither
 * shown nor rewritten.
 */
#include "store/LocalCopyStart.h"

#include "app/CTarnwickDlg.h"
#include "store/ChangeLogTail.h"
#include "store/LocalCopyFile.h"
#include "store/PeerChange.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileModes.h"
#include "tests/support/LocalCopies.h"
#include "tests/support/OperationsFixture.h"
#include "tests/support/RecordFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <functional>

namespace {

using namespace std::chrono_literals;

// A team client's start with a local copy in its data folder: the real main window, on a
// real PostgreSQL server, while another client of the account changed it since.
class LocalCopyStartTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp. GoogleTest still calls TearDown afterwards,
        // where resetting the null window does nothing.
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "only a team client keeps a local copy";
        OperationsTest::SetUp();
        PeerChange::setThisClient(QStringLiteral("other-client"));
        CShuJuKu db;
        ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
        ASSERT_EQ(db.AddDianPu(QStringLiteral("专卖店")), 1);
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("wx_主号")), 1);
        ASSERT_EQ(db.AddFenZu(QStringLiteral("问候")), 1);
        for (const char* name : {"tb_甲", "tb_乙", "tb_丙"})
            ASSERT_EQ(db.AddYuTang(Sample::buyer(QString::fromUtf8(name))), 1);
        // The database hands out the ids, so the account is read back before adding the rows that
        // refer to a shop, group or buyer.
        const AccountSnapshot now = serverNow();
        ASSERT_EQ(db.AddHuoHao(Sample::item(now.arrDianPu[0].DianPuId, QStringLiteral("HH-1"))), 1);
        CDuanYu phrase;
        phrase.FenZuId = now.arrFenZu[0].FenZuId;
        phrase.DuanYu = QStringLiteral("亲,在吗?");
        ASSERT_EQ(db.AddDuanYu(phrase), 1);
        for (int day = 1; day <= 3; ++day) {
            // day % 2 spreads the tasks over both shops: days 1, 2 and 3 go to shops 1, 0 and 1.
            CRenWu task = Sample::task(now.arrDianPu[day % 2].DianPuId, now.arrYuTang[0].YuTangId, 2026, 3, day);
            task.GuanJianZiId = storeStraight(CGuanJianZi());
            ASSERT_EQ(db.AddRenWu(task), 1);
        }
    }
    void TearDown() override
    {
        // Ending the window can write a last copy, so it goes while its client name still holds
        // and before the base class tears down.
        window.reset();
        PeerChange::setThisClient(QStringLiteral("client-of-the-test-process"));
        OperationsTest::TearDown();
    }

    static AccountSnapshot serverNow()
    {
        CShuJuKu db;
        db.LoadAll();
        return db.account;
    }
    static LocalCopyOrigin origin() { return currentOrigin(); }
    QString copyPath() const { return LocalCopyFile::pathIn(dir.filePath(QStringLiteral("copies")), origin()); }
    // A position that can't be read becomes -1, so a comparison with a copy's position fails
    // instead of an empty optional being read.
    qint64 newestPosition()
    {
        CShuJuKu db;
        return ChangeLogTail::newestPosition(db.connection(), kOwner).value_or(-1);
    }

    static LocalCopy copyOfNow() { return localCopyOfNow(currentOrigin()); }
    // The ASSERT macros return from the function they stand in, so the helpers that use them have
    // to return void.
    void keep(const LocalCopy& copy) { ASSERT_TRUE(LocalCopyFile::write(copyPath(), LocalCopyFile::encode(copy))); }

    // Changes of every kind by the other client, after the copy was written; each round
    // names what it adds apart.
    void changeMeanwhile()
    {
        const QString round = QString::number(++m_rounds);
        // Read anew in each round, as the round before deleted and renamed records. A round takes
        // one buyer away and adds one, so index 2 still exists when a test calls this twice; it
        // also deletes one of the three tasks from SetUp.
        const AccountSnapshot before = serverNow();
        CShuJuKu db;
        ASSERT_EQ(db.AddDianPu(QStringLiteral("新开的店") + round), 1);
        CYuTang renamed = before.arrYuTang[1];
        renamed.XingMing = QStringLiteral("改过的名字") + round;
        ASSERT_EQ(db.UpdateYuTang(before.arrYuTang[1], renamed), 1);
        ASSERT_EQ(db.DeleteYuTang(before.arrYuTang[2]), 1);
        ASSERT_EQ(db.DeleteRenWu(before.arrRenWu[1][0]), 1);
        ASSERT_EQ(db.UpdateWeiXin(before.arrWeiXin[0], {before.arrWeiXin[0].WeiXinId, QStringLiteral("wx_改") + round}),
                  1);
        ASSERT_EQ(db.AddYuTang(Sample::buyer(QStringLiteral("tb_丁") + round)), 1);
    }

    // Starts the window as this client, and waits until the account is loaded.
    void start(std::chrono::milliseconds copyInterval = std::chrono::minutes(5))
    {
        // Named before the window exists, so that what the window does from its first step on
        // counts as this client's.
        PeerChange::setThisClient(QStringLiteral("copy-client"));
        window = std::make_unique<CTarnwickDlg>(CTarnwickDlg::Options{.configPath = dir.filePath("Config.ini"),
                                                                      .changeCheckInterval = 50ms,
                                                                      .copiesFolder = dir.filePath("copies"),
                                                                      .copyInterval = copyInterval});
        // The spy is in place before startAccount(), so the signal can't be missed. The box that
        // ends the load is awaited separately, because expectNoQuestion() later counts on it being
        // there.
        QSignalSpy finished(window.get(), &CTarnwickDlg::loadingFinished);
        window->startAccount();
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
        ASSERT_TRUE(processEventsUntil([&] { return prompter.shown().contains(QStringLiteral("读取完毕")); }));
    }
    // The copy in the data folder, when there is one that reads.
    std::optional<LocalCopy> keptCopy() const
    {
        LocalCopyFile::Read read = LocalCopyFile::read(copyPath(), origin());
        if (LocalCopy* copy = std::get_if<LocalCopy>(&read))
            return std::move(*copy);
        return std::nullopt;
    }
    QString statusLine() const { return window->statusBar()->currentMessage(); }
    // Waits until the window's copies hold what the database holds.
    void expectInStepWithServer()
    {
        // Kept outside the predicate so that the last server state compared is still at hand for
        // the failure message.
        QStringList server;
        EXPECT_TRUE(processEventsUntil([&] {
            server = accountLines(serverNow());
            return accountLines(snapshotOf(window->referenceCopies())) == server;
        })) << accountLines(snapshotOf(window->referenceCopies())).join(u'\n').toStdString()
            << "\n----\n"
            << server.join(u'\n').toStdString();
    }
    // Nothing but the end of the load was said in a box.
    void expectNoQuestion()
    {
        // At a check interval of 50 ms this leaves time for about six checks, enough for a late
        // question to show up.
        processEventsFor(300);
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("读取完毕")});
    }

    QTemporaryDir dir;
    std::unique_ptr<CTarnwickDlg> window;

private:
    int m_rounds = 0;
};

TEST_P(LocalCopyStartTest, StartsFromTheCopyThenCatchesUpWithWhatAnotherClientChangedMeanwhile)
{
    // The copy is stored first, so it lacks all that changeMeanwhile() does. SetUp left the client
    // name at "other-client", which makes those changes foreign to the window.
    keep(copyOfNow());
    changeMeanwhile();
    start();
    EXPECT_EQ(statusLine(), LocalCopyStart::startedFromCopy());
    expectInStepWithServer();
    expectNoQuestion();

    // Changes made once the window follows arrive as they always do.
    PeerChange::setThisClient(QStringLiteral("other-client"));
    {
        CShuJuKu db;
        ASSERT_EQ(db.AddDianPu(QStringLiteral("后来的店")), 1);
    }
    expectInStepWithServer();
}

TEST_P(LocalCopyStartTest, TheCopyIsWrittenInTheBackgroundAndAtTheEndAndTheNextStartUsesIt)
{
    start(100ms);
    // Written in the background a moment after the load, at the position the load read.
    ASSERT_TRUE(processEventsUntil([&] { return keptCopy().has_value(); }));
    // Nothing has changed the account since the load, so the position read then is still the
    // newest one.
    EXPECT_EQ(keptCopy()->position, newestPosition());
    EXPECT_EQ(fileMode(copyPath()), 0600u);

    PeerChange::setThisClient(QStringLiteral("other-client"));
    changeMeanwhile();
    expectInStepWithServer();
    // The next write holds the changes followed, at the position of the last of them.
    ASSERT_TRUE(processEventsUntil([&] { return keptCopy() && keptCopy()->position == newestPosition(); }));
    EXPECT_EQ(accountLines(keptCopy()->account), accountLines(serverNow()));

    // A change of the client's own, and the end: the copy holds it, and the next start
    // follows on from the last change heard.
    PeerChange::setThisClient(QStringLiteral("copy-client"));
    {
        CShuJuKu own;
        ASSERT_EQ(own.AddDianPu(QStringLiteral("自己开的店")), 1);
    }
    // The window ends without running the event loop after the change, so the shop has to reach
    // the file through the write at the end.
    window.reset();
    ASSERT_TRUE(keptCopy());
    EXPECT_EQ(accountLines(keptCopy()->account), accountLines(serverNow()));
    // At most the newest, not equal: the client's own shop can be in the copy before its log entry
    // has been followed. A position beyond the log would make the next start refuse the copy.
    EXPECT_LE(keptCopy()->position, newestPosition());

    PeerChange::setThisClient(QStringLiteral("other-client"));
    changeMeanwhile();
    // start() waits for the end-of-load text among the boxes shown. Left in the list, the one from
    // the first start would satisfy that wait too early, and expectNoQuestion() would find two.
    prompter.clear();
    start();
    EXPECT_EQ(statusLine(), LocalCopyStart::startedFromCopy());
    expectInStepWithServer();
    expectNoQuestion();
}

TEST_P(LocalCopyStartTest, ALogPrunedPastTheCopysPositionLoadsFromTheServerAndSaysWhy)
{
    const LocalCopy copy = copyOfNow();
    keep(copy);
    changeMeanwhile();
    // The log must lose the entry right after the copy's position to leave a gap. With the copy at
    // 20, entries up to 21 go, and 21 is the first one the start would have to follow.
    sql(QStringLiteral("DELETE FROM ChangeLog WHERE SortId = ? AND Position <= ?"), {kOwner, copy.position + 1});
    start();
    EXPECT_EQ(statusLine(), QStringLiteral("服务器的修改记录已接不上本机的账号副本,已从服务器读取账号数据"));
    expectInStepWithServer();
    expectNoQuestion();
}

TEST_P(LocalCopyStartTest, NoCopyYetLoadsFromTheServerWithoutAWord)
{
    start();
    EXPECT_TRUE(statusLine().isEmpty()) << statusLine().toStdString();
    EXPECT_FALSE(window->statusBar()->isVisible());
    expectInStepWithServer();
    expectNoQuestion();
}

// Copies that must not be shown, each holding a buyer the database never held: the
// window shows what the server holds, and says why in one line.
TEST_P(LocalCopyStartTest, ACopyThatIsNotThisAccountsAsTheServerHoldsItIsNeverShown)
{
    const struct {
        const char* name;
        // Takes the copy by value, so a case spoils its own and the next one starts from the
        // intact copy again.
        std::function<QByteArray(LocalCopy)> file;
        QString line;
    } cases[] = {
        {"damaged", [](LocalCopy c) { return LocalCopyFile::encode(c).chopped(1); },
         QStringLiteral("本机的账号副本已损坏,已从服务器读取账号数据")},
        {"of another program version",
         [](LocalCopy c) {
             // Everything in the stamp but the program version stays current, so the version alone
             // has to cause the refusal.
             LocalCopyStamp older = LocalCopyStamp::current();
             older.program = QStringLiteral("1.0.0");
             return LocalCopyFile::encode(c, older);
         },
         QStringLiteral("本机的账号副本由其他版本的程序保存,已从服务器读取账号数据")},
        {"of an account of the name in a database made again",
         [](LocalCopy c) {
             // The origin still matches here; the mark is the one thing that tells the two
             // databases apart.
             c.mark.fill('\x01');
             return LocalCopyFile::encode(c);
         },
         QStringLiteral("本机的账号副本不属于这个数据库的这个账号,已从服务器读取账号数据")},
        {"at a position the log never reached",
         [](LocalCopy c) {
             // The copy was taken at the newest position and nothing changes the account before
             // the start, so 1000 further on lies past the end of the log.
             c.position += 1000;
             return LocalCopyFile::encode(c);
         },
         QStringLiteral("本机的账号副本不属于这个数据库的这个账号,已从服务器读取账号数据")},
        {"of another account",
         [](LocalCopy c) {
             // The file still goes to this account's path, so it is the origin stored inside that
             // disagrees, not the file name.
             c.origin.account = kOther;
             return LocalCopyFile::encode(c);
         },
         QStringLiteral("本机的账号副本不属于这个数据库的这个账号,已从服务器读取账号数据")},
    };
    LocalCopy copy = copyOfNow();
    CYuTang ghost = Sample::buyer(QStringLiteral("tb_幽灵"));
    // Far above the ids of the few rows SetUp made, so the ghost can't be mistaken for a real
    // buyer when the lists are compared.
    ghost.YuTangId = 999'999;
    copy.account.arrYuTang.append(ghost);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LocalCopyFile::write(copyPath(), c.file(copy)));
        start();
        EXPECT_EQ(statusLine(), c.line);
        expectInStepWithServer();
        expectNoQuestion();
        // The window has to be gone before the next case stores its file, because its end may
        // write a copy to the same path.
        window.reset();
        prompter.clear();
    }
}

// Instantiated for every backend, although SetUp skips all but PostgreSQL.
QUORVANE_ON_EVERY_BACKEND(LocalCopyStartTest);

// The embedded database is the operator's own copy: no other is kept, nor read.
class EmbeddedStartTest : public OperationsTest {};

TEST_P(EmbeddedStartTest, KeepsNoLocalCopyAndReadsNone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("copies"));
    LocalCopy planted;
    planted.origin = currentOrigin();
    CYuTang ghost = Sample::buyer(QStringLiteral("tb_幽灵"));
    ghost.YuTangId = 999'999;
    planted.account.arrYuTang.append(ghost);
    const QString path = LocalCopyFile::pathIn(folder, planted.origin);
    const QByteArray bytes = LocalCopyFile::encode(planted);
    ASSERT_TRUE(LocalCopyFile::write(path, bytes));
    {
        // The block ends the window before the folder is checked, so a write at the end would
        // already have left its trace.
        CTarnwickDlg window(CTarnwickDlg::Options{.configPath = dir.filePath("Config.ini"), .copiesFolder = folder});
        QSignalSpy finished(&window, &CTarnwickDlg::loadingFinished);
        window.startAccount();
        ASSERT_TRUE(processEventsUntil([&] { return finished.count() == 1; }));
        // The database holds no buyers, so a single one here could have come from nowhere but the
        // planted file.
        EXPECT_TRUE(window.referenceCopies().yuTang->isEmpty());
        EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
        CShuJuKu db;
        // Gives the end of the window a change it could be tempted to save.
        ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    }
    // Hidden files are listed too, so a leftover under a dotted name would also fail the check.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "written over at the end";
}

QUORVANE_ON_SQLITE(EmbeddedStartTest);

} // namespace
