/*
 * The cases drive a CGeRenZhongXin page and judge it by its widgets' texts, the messages the
 * prompter recorded and the rows left in the tables. SetUp registers kAccount and puts its id into
 * the global g_nSortId, so a page built in a test body already has an account to show.
 * Announcements go in through takeNotice, directly or from a second thread by way of callBlocking.
 * The restore cases add one row before a backup and one after it, so a later row count tells
 * whether the database was replaced.
 */
#include "account/CGeRenZhongXin.h"
#include "account/RestoreDialog.h"
#include "platform/BlockingCall.h"
#include "store/DatabaseBackups.h"
#include "tests/support/AccountFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

const QString kNewNotice = QStringLiteral("系统有新公告,请到【个人中心】公告栏查看");

class PersonalCentreTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(registerAccount(kAccount), 0);
        // The id can be looked up only once the account row exists. The tests' own SQL and row
        // counts use the same global.
        g_nSortId = idOf(kAccount);
    }

    static QString accountShown(const CGeRenZhongXin& page)
    {
        return control<QLabel>(page, CGeRenZhongXin::kAccountLabel)->text();
    }
    static QString noticeShown(const CGeRenZhongXin& page)
    {
        return control<QPlainTextEdit>(page, CGeRenZhongXin::kNoticeBox)->toPlainText();
    }

    static void deliver(CGeRenZhongXin& page, const QString& text) { page.takeNotice(text); }

    // Hands text to the page from another thread, the way the announcement thread does,
    // while the page's thread goes on serving its queue.
    static void deliverFromAnotherThread(CGeRenZhongXin& page, const QString& text)
    {
        // Atomic because the second thread sets it while the page's thread polls it.
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            callBlocking(&page, [&] { page.takeNotice(text); });
            done = true;
        });
        // qWaitFor keeps processing events while it polls, so the call handed to the page can run.
        // Joining straight away would leave each thread waiting for the other. A plain EXPECT is
        // used because returning before join would destroy a joinable std::thread, which
        // terminates the process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        watcher.join();
    }
};

TEST_P(PersonalCentreTest, ShowsTheAccountNameAndTheStartUpAnnouncement)
{
    CGeRenZhongXin page(QStringLiteral("欢迎使用"));
    EXPECT_EQ(accountShown(page), kAccount);
    EXPECT_EQ(noticeShown(page), QStringLiteral("欢迎使用"));
    EXPECT_EQ(page.notice(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(control<QPushButton>(page, CGeRenZhongXin::kRefreshButton)->text(), QStringLiteral("更新"));
    // The announcement given at construction is only displayed; it raises no message, unlike one
    // that arrives later.
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(PersonalCentreTest, RefreshShowsARenamedAccountAndKeepsTheNameWhenTheQueryFails)
{
    CGeRenZhongXin page(QString{});
    // Changing the row behind the page's back leaves the label stale, so the new name can come
    // only from the click on refresh.
    sql(QStringLiteral("UPDATE YongHu SET ZhangHao = ? WHERE SortId = ?"), {QStringLiteral("新名字01"), g_nSortId});
    control<QPushButton>(page, CGeRenZhongXin::kRefreshButton)->click();
    EXPECT_EQ(accountShown(page), QStringLiteral("新名字01"));
    EXPECT_TRUE(prompter.shown().isEmpty());

    // Without the table the refresh query fails. The label must keep the last name read, and the
    // failure is reported once.
    sql(QStringLiteral("DROP TABLE YongHu"));
    control<QPushButton>(page, CGeRenZhongXin::kRefreshButton)->click();
    EXPECT_EQ(accountShown(page), QStringLiteral("新名字01"));
    EXPECT_EQ(prompter.shown().size(), 1);
}

TEST_P(PersonalCentreTest, EachChangedAnnouncementReplacesTheBoxAndIsAnnouncedOnce)
{
    CGeRenZhongXin page(QStringLiteral("旧公告"));
    // Text typed into the box must not survive the next changed announcement.
    typeInto(control<QPlainTextEdit>(page, CGeRenZhongXin::kNoticeBox), QStringLiteral("随手写的"));

    deliver(page, QStringLiteral("新公告"));
    EXPECT_EQ(noticeShown(page), QStringLiteral("新公告"));
    EXPECT_EQ(page.notice(), QStringLiteral("新公告"));
    EXPECT_EQ(prompter.shown(), QStringList{kNewNotice});

    // The same text again is no change, so the list still holds one message. The prompter is not
    // cleared in this test; its list grows from one entry to two only with the next, different
    // text.
    deliver(page, QStringLiteral("新公告"));
    EXPECT_EQ(prompter.shown(), QStringList{kNewNotice});

    // An overlong announcement is cut: of 600 characters the first 499 are kept, and the cut text
    // still counts as a change.
    deliver(page, QString(600, u'长'));
    EXPECT_EQ(page.notice(), QString(499, u'长'));
    EXPECT_EQ(prompter.shown(), QStringList({kNewNotice, kNewNotice}));
}

TEST_P(PersonalCentreTest, AnAnnouncementHandedOverFromAnotherThreadIsShownOncePerChange)
{
    CGeRenZhongXin page(QStringLiteral("旧公告"));
    deliverFromAnotherThread(page, QStringLiteral("周末系统维护"));
    EXPECT_EQ(noticeShown(page), QStringLiteral("周末系统维护"));
    EXPECT_EQ(page.notice(), QStringLiteral("周末系统维护"));
    EXPECT_EQ(prompter.shown(), QStringList{kNewNotice});

    deliverFromAnotherThread(page, QStringLiteral("周末系统维护"));
    EXPECT_EQ(prompter.shown(), QStringList{kNewNotice});
}

TEST_P(PersonalCentreTest, BackUpAndRestoreWorkOnTheEmbeddedDatabaseAndADamagedFileIsRefused)
{
    CGeRenZhongXin page{QString()};
    // Other backends get no backup button at all. Buttons carry their numeric id as object name,
    // which is how findChild looks for one here.
    if (GetParam() != Backend::Sqlite) {
        EXPECT_EQ(page.findChild<QPushButton*>(QString::number(CGeRenZhongXin::kBackupButton)), nullptr);
        return;
    }
    const QString file = database.settings().catalog;
    // This row is in the backup and the second one is not: two rows later mean an untouched
    // database, one row means a restored one.
    ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("微信一")), 1);
    prompter.clear();
    click(&page, CGeRenZhongXin::kBackupButton);
    const QStringList backups = DatabaseBackups::list(file);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("备份成功：%1").arg(QDir::toNativeSeparators(backups[0]))});
    ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("微信二")), 1);

    // A damaged file: refused, nothing asked, the database untouched.
    const QString damaged = QDir(DatabaseBackups::folderOf(file)).filePath(QStringLiteral("damaged.db"));
    {
        // The inner scope closes the file, so its bytes are written out before the page reads it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes start like an SQLite file, but the sixteenth is 1 where the format has a zero,
        // and the 4095 after it are 1 as well.
        f.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x01'));
    }
    QSignalSpy restored(&page, &CGeRenZhongXin::restored);
    prompter.clear();
    // The chooser stands in for the restore dialog, so no modal window opens and the page gets
    // this path at once.
    page.setRestoreChooser([&](QWidget*, const QString&) { return damaged; });
    click(&page, CGeRenZhongXin::kRestoreButton);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("不能恢复这个文件：")))
        << prompter.shown()[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("WeiXin"), g_nSortId), 2);
    EXPECT_EQ(restored.count(), 0);

    // The backup: asked, restored, and the account loaded again.
    prompter.clear();
    // The confirmation question is answered yes in advance. The damaged file needed no answer
    // because it is refused before anything is asked.
    prompter.scriptAnswer(true);
    page.setRestoreChooser([&](QWidget*, const QString& database) {
        EXPECT_EQ(database, file);
        return backups[0];
    });
    click(&page, CGeRenZhongXin::kRestoreButton);
    // Earlier entries include the question, so just the last message is compared. On an empty list
    // value() gives an empty string, which fails the comparison instead of indexing out of range.
    EXPECT_EQ(prompter.shown().value(prompter.shown().size() - 1), QStringLiteral("恢复成功,将重新读取数据"));
    EXPECT_EQ(count(QStringLiteral("WeiXin"), g_nSortId), 1);
    EXPECT_EQ(restored.count(), 1);
}

TEST_P(PersonalCentreTest, TheBackupButtonsSayWhatTheyDoBeforeTheyArePressed)
{
    CGeRenZhongXin page{QString()};
    const QString folder = QDir::toNativeSeparators(DatabaseBackups::folderOf(database.settings().catalog));
    EXPECT_EQ(
        control<QPushButton>(page, CGeRenZhongXin::kBackupButton)->toolTip(),
        QStringLiteral("把当前的数据复制一份到备份文件夹:\n%1\n程序每天也会自动备份一次,保留最近的七份。").arg(folder));
    EXPECT_EQ(
        control<QPushButton>(page, CGeRenZhongXin::kRestoreButton)->toolTip(),
        QStringLiteral("从备份中选一份,用它替换当前的数据。\n替换前,当前的数据会另存到备份文件夹(恢复前的数据)。"));
}

TEST_P(PersonalCentreTest, RestoreOffersTheBackupsInItsOwnList)
{
    CGeRenZhongXin page{QString()};
    ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("微信一")), 1);
    click(&page, CGeRenZhongXin::kBackupButton);
    ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("微信二")), 1);
    prompter.clear();
    prompter.scriptAnswer(true);
    // Set up before the click, because the dialog opens and is answered while the click is still
    // being handled.
    driveNextModal<RestoreDialog>([](RestoreDialog& choice) {
        // One row only: the copy of the data before the restore is not made until a backup has
        // been chosen.
        EXPECT_EQ(column(&choice, RestoreDialog::kList, 1), QStringList{QStringLiteral("备份")});
        doubleClickRow(&choice, RestoreDialog::kList, 0);
    });
    click(&page, CGeRenZhongXin::kRestoreButton);
    EXPECT_EQ(prompter.shown().value(prompter.shown().size() - 1), QStringLiteral("恢复成功,将重新读取数据"));
    EXPECT_EQ(count(QStringLiteral("WeiXin"), g_nSortId), 1);
}

QUORVANE_ON_SQLITE(PersonalCentreTest);

} // namespace
