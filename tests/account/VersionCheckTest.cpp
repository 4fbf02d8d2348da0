/*
 * Checks that the program goes on only if the version in the database is its own, and that
 * otherwise a reminder with the download address is shown. checkProgramVersion runs against a real
 * database whose version row is rewritten for each case, while a handler set up beforehand answers
 * the modal reminder. The reminder is also tested alone, for copying its address and for cutting a
 * long one.
 */
#include "account/VersionCheck.h"

#include "account/CGengXin.h"
#include "tests/support/AccountFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kProgramVersion = QStringLiteral("2018.11.09.03");

// Versions are compared as exact text, not by order or number: a later one, an earlier one, a
// trailing space and 2018.11.9.3 without its zeros all count as different.
TEST(VersionComparisonTest, OnlyTheVeryVersionIsCurrent)
{
    const struct {
        QString latest;
        bool current;
    } cases[] = {
        {kProgramVersion, true},
        {QStringLiteral("2018.11.09.04"), false},
        {QStringLiteral("2018.11.09.02"), false},
        {QStringLiteral("2018.11.09.03 "), false},
        {QStringLiteral("2018.11.9.3"), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latest.toStdString());
        EXPECT_EQ(isCurrentVersion(c.latest, kProgramVersion), c.current);
    }
}

class VersionCheckTest : public AccountTest {};

TEST_P(VersionCheckTest, AnyOtherVersionShowsTheReminderAndStopsStartUp)
{
    const QString url = QStringLiteral("https://example.com/下载/quorvane-新版.zip");
    const struct {
        const char* what;
        QString version; // empty: no version row
        bool goesOn;
    } cases[] = {
        {"equal", kProgramVersion, true},
        {"later", QStringLiteral("2019.01.01.01"), false},
        {"earlier", QStringLiteral("2017.01.01.01"), false},
        {"empty table", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        // Leaves the row inserted below as the only one, or the table empty for the last case.
        sql(QStringLiteral("DELETE FROM GengXin"));
        if (!c.version.isEmpty())
            sql(QStringLiteral("INSERT INTO GengXin (BanBen, DiZhi) VALUES (?, ?)"), {c.version, url});
        bool reminded = false;
        QString shownAddress;
        if (!c.goesOn) {
            // Has to be set up before checkProgramVersion, because a modal dialog holds that call
            // until something closes it. The click on the quit button is what lets it return.
            driveNextModal<CGengXin>([&](CGengXin& reminder) {
                reminded = true;
                shownAddress = control<QLineEdit>(reminder, CGengXin::kAddressEdit)->text();
                control<QPushButton>(reminder, CGengXin::kQuitButton)->click();
            });
        }
        CShuJuKu db;
        EXPECT_EQ(checkProgramVersion(db, kProgramVersion), c.goesOn);
        EXPECT_EQ(reminded, !c.goesOn);
        // The whole || expression is the condition. The address is empty when no reminder appears
        // and when the table has no row; for the later and the earlier version it is url.
        EXPECT_EQ(shownAddress, c.goesOn || c.version.isEmpty() ? QString() : url);
        EXPECT_TRUE(prompter.shown().isEmpty());
    }
}

QUORVANE_ON_SQLITE(VersionCheckTest);

TEST(UpdateReminderTest, CopiesExactlyTheShownAddress)
{
    RecordingPrompter prompter;
    const QString url = QStringLiteral("https://example.com/下载/quorvane 新版.zip");
    CGengXin reminder(url);
    reminder.show();
    EXPECT_EQ(reminder.windowTitle(), QStringLiteral("更新提醒"));
    QLineEdit* address = control<QLineEdit>(reminder, CGengXin::kAddressEdit);
    EXPECT_EQ(address->text(), url);
    EXPECT_TRUE(address->isReadOnly());

    // Text already on the clipboard could otherwise pass for the copied address.
    QGuiApplication::clipboard()->clear();
    control<QPushButton>(reminder, CGengXin::kCopyButton)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("复制完毕")});
    EXPECT_TRUE(reminder.isVisible());

    control<QPushButton>(reminder, CGengXin::kQuitButton)->click();
    EXPECT_FALSE(reminder.isVisible());
}

TEST(UpdateReminderTest, KeepsAtMost299CharactersOfTheAddress)
{
    // The address has 20 + 400 = 420 characters, so the field must hold the first 20 and then 279
    // times a.
    const QString url = QStringLiteral("https://example.com/") + QString(400, u'a');
    CGengXin reminder(url);
    EXPECT_EQ(control<QLineEdit>(reminder, CGengXin::kAddressEdit)->text(), url.left(299));
}

} // namespace
