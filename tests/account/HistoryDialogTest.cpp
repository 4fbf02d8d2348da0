/*
 * Tests the history window against a log of known content: how it pages, how its filters narrow
 * the list and how it reports a failed read. SetUp puts an account in place, writes 230 numbered
 * entries with one statement and then lets CShuJuKu add and rename a shop, which logs two more.
 * Each test makes its own personal centre page, opens the window through that page's button and
 * compares the summary column with texts built by straight. Messages to the operator are read from
 * prompter. The order in SetUp matters, since the expected lists put the shop entries above the
 * numbered ones.
 */
#include "account/HistoryDialog.h"

#include "account/CGeRenZhongXin.h"
#include "tests/support/AccountFixture.h"
#include "widgets/ReportView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>

namespace {

// An account whose log holds 230 entries written straight ("条目 1" to "条目 230", every
// tenth an import), then what the program itself wrote of a shop it added and renamed.
class HistoryDialogTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        ASSERT_EQ(registerAccount(kAccount), 0);
        // Takes the place of a login: the base SetUp left g_nSortId at 0, and the rows below are
        // stored under this id.
        g_nSortId = idOf(kAccount);
        // The recursive query counts i from 1 to 230 and uses it as position, as both ids and as
        // the number in the summary. An i divisible by 10 becomes an import, which makes 230 / 10
        // = 23 of them.
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 230) "
                           "INSERT INTO ChangeLog (SortId, Position, Kind, TableName, FirstId, LastId, Client, "
                           "Machine, Summary) SELECT ?, i, CASE WHEN i % 10 = 0 THEN 'import' ELSE 'add' END, "
                           "'YuTang', i, i, 'quorvane 2018.11.09.03', 'li@shop-pc', '条目 ' || i FROM n"),
            {g_nSortId});
        ASSERT_EQ(CShuJuKu().AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kDone);
        CDianPu shop;
        // The id is read back without a condition, so this relies on the table holding no other
        // shop.
        shop.DianPuId = sql(QStringLiteral("SELECT DianPuId FROM DianPu")).value(0).toInt();
        shop.DianPu = QStringLiteral("旗舰店");
        ASSERT_EQ(CShuJuKu().UpdateDianPu(shop, QStringLiteral("旗舰二店")), CShuJuKu::kDone);
    }

    // Opens the window as the operator does, from the personal centre.
    HistoryDialog* open(CGeRenZhongXin& page)
    {
        click(&page, CGeRenZhongXin::kHistoryButton);
        auto* dialog = page.findChild<HistoryDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        // May be null: EXPECT_NE records the failure but goes on, so a caller has to assert before
        // using the result.
        return dialog;
    }

    // Column 3 is the summary; columns 0 to 2 are time, client and machine.
    static QStringList summaries(const HistoryDialog* dialog) { return column(dialog, HistoryDialog::kList, 3); }
    static QString pageShown(const HistoryDialog* dialog)
    {
        return control<QLabel>(dialog, HistoryDialog::kPageLabel)->text();
    }
    static bool enabled(const HistoryDialog* dialog, int button)
    {
        return control<QPushButton>(dialog, button)->isEnabled();
    }
    // The summaries "条目 from" down to "条目 to".
    static QStringList straight(int from, int to)
    {
        // Counts down because the newest entry is listed first: straight(230, 133) gives 98 texts,
        // and a from below to gives none.
        QStringList texts;
        for (int i = from; i >= to; --i)
            texts << QStringLiteral("条目 %1").arg(i);
        return texts;
    }
};

// The summaries logged for the two shop calls in SetUp. The rename came last, so it heads the
// list.
const QString kRenamed = QStringLiteral("店铺 旗舰店 改名为 旗舰二店");
const QString kAdded = QStringLiteral("新增店铺 旗舰店");

// A page holds 100 entries, so the 232 fall into three pages: the two shop entries with 230 to
// 133, then 132 to 33, then the remaining 32.
TEST_P(HistoryDialogTest, ShowsTheNewestPageFirstWithTheClientAndMachineAndPagesBothWays)
{
    CGeRenZhongXin page{QString()};
    HistoryDialog* dialog = open(page);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(summaries(dialog), QStringList({kRenamed, kAdded}) + straight(230, 133));
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 1 页"));
    EXPECT_FALSE(enabled(dialog, HistoryDialog::kPreviousButton));
    EXPECT_TRUE(enabled(dialog, HistoryDialog::kNextButton));

    // The program's own entry names this program and this machine, at the local time.
    const QString time = column(dialog, HistoryDialog::kList, 0).value(0);
    // The text is read as local time, so a UTC time shown unconverted would miss the 60 seconds
    // wherever the zone has an offset.
    const QDateTime at = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LE(qAbs(at.secsTo(QDateTime::currentDateTime())), 60) << time.toStdString();
    EXPECT_TRUE(column(dialog, HistoryDialog::kList, 1)
                    .value(0)
                    .startsWith(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u' '));
    EXPECT_TRUE(column(dialog, HistoryDialog::kList, 2).value(0).endsWith(u'@' + QSysInfo::machineHostName()));
    // Row 2 is entry 230, the first below the shop entries. Its client and machine must appear as
    // stored, not as those of the running program.
    EXPECT_EQ(column(dialog, HistoryDialog::kList, 1).value(2), QStringLiteral("quorvane 2018.11.09.03"));
    EXPECT_EQ(column(dialog, HistoryDialog::kList, 2).value(2), QStringLiteral("li@shop-pc"));

    click(dialog, HistoryDialog::kNextButton);
    EXPECT_EQ(summaries(dialog), straight(132, 33));
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 2 页"));
    EXPECT_TRUE(enabled(dialog, HistoryDialog::kPreviousButton));
    click(dialog, HistoryDialog::kNextButton);
    EXPECT_EQ(summaries(dialog), straight(32, 1));
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 3 页"));
    EXPECT_FALSE(enabled(dialog, HistoryDialog::kNextButton));

    click(dialog, HistoryDialog::kPreviousButton);
    EXPECT_EQ(summaries(dialog), straight(132, 33));
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 2 页"));
    click(dialog, HistoryDialog::kPreviousButton);
    EXPECT_EQ(summaries(dialog).value(0), kRenamed);
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 1 页"));
    EXPECT_FALSE(enabled(dialog, HistoryDialog::kPreviousButton));

    // The button opens the same window again rather than a second one.
    click(&page, CGeRenZhongXin::kHistoryButton);
    EXPECT_EQ(page.findChildren<HistoryDialog*>().size(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// The filters are tried one at a time, each set back before the next, so an expected list follows
// from a single condition.
TEST_P(HistoryDialogTest, AKindADayRangeAndATextNarrowTheListAndNothingFoundSaysSo)
{
    CGeRenZhongXin page{QString()};
    HistoryDialog* dialog = open(page);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(entries(dialog, HistoryDialog::kKindCombo),
              (QStringList{QStringLiteral("全部"), QStringLiteral("新增"), QStringLiteral("修改"),
                           QStringLiteral("删除"), QStringLiteral("导入")}));

    // Leaves page 1 first, so that choosing a kind is seen to start again at page 1.
    click(dialog, HistoryDialog::kNextButton);
    choose(dialog, HistoryDialog::kKindCombo, QStringLiteral("修改"));
    EXPECT_EQ(summaries(dialog), QStringList{kRenamed});
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 1 页"));
    EXPECT_FALSE(enabled(dialog, HistoryDialog::kNextButton));
    choose(dialog, HistoryDialog::kKindCombo, QStringLiteral("导入"));
    EXPECT_EQ(summaries(dialog).size(), 23);
    EXPECT_EQ(summaries(dialog).value(0), QStringLiteral("条目 230"));
    // Nothing was deleted in SetUp, so the list is empty and the note appears; going back to all
    // kinds must clear it.
    choose(dialog, HistoryDialog::kKindCombo, QStringLiteral("删除"));
    EXPECT_EQ(summaries(dialog), QStringList());
    EXPECT_EQ(control<ReportView>(dialog, HistoryDialog::kList)->note(), HistoryDialog::kNothing);
    choose(dialog, HistoryDialog::kKindCombo, QStringLiteral("全部"));
    EXPECT_EQ(control<ReportView>(dialog, HistoryDialog::kList)->note(), QString());

    // Entries 1 to 5 written on 2 March at noon, 6 and 7 on the 4th.
    const auto dated = [this](int first, int last, const QDate& day) {
        // Local noon is written as UTC text, and the list must still place the entry on its local
        // day.
        sql(QStringLiteral("UPDATE ChangeLog SET ChangedAt = ? WHERE SortId = ? AND Position BETWEEN ? AND ?"),
            {QDateTime(day, QTime(12, 0)).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), g_nSortId, first,
             last});
    };
    dated(1, 5, QDate(2026, 3, 2));
    dated(6, 7, QDate(2026, 3, 4));
    control<QDateEdit>(dialog, HistoryDialog::kFromDate)->setDate(QDate(2026, 3, 1));
    control<QDateEdit>(dialog, HistoryDialog::kToDate)->setDate(QDate(2026, 3, 3));
    EXPECT_EQ(summaries(dialog).size(), 100) << "the days count only once they are ticked";
    click(dialog, HistoryDialog::kDayCheck);
    EXPECT_EQ(summaries(dialog), straight(5, 1));
    // The last day is included: entries 6 and 7, from noon on the 4th, join as soon as the date
    // changes, without the search button.
    control<QDateEdit>(dialog, HistoryDialog::kToDate)->setDate(QDate(2026, 3, 4));
    EXPECT_EQ(summaries(dialog), straight(7, 1));
    // Unticked again, or the text searches below would be held to 1 to 4 March.
    click(dialog, HistoryDialog::kDayCheck);

    type(dialog, HistoryDialog::kTextEdit, QStringLiteral("旗舰"));
    click(dialog, HistoryDialog::kSearchButton);
    EXPECT_EQ(summaries(dialog), (QStringList{kRenamed, kAdded}));
    // The blank is part of the text sought. It matches 22 and 220 to 229, but not 122, where a 1
    // follows the blank.
    type(dialog, HistoryDialog::kTextEdit, QStringLiteral("目 22"));
    click(dialog, HistoryDialog::kSearchButton);
    EXPECT_EQ(summaries(dialog),
              QStringList{QStringLiteral("条目 229")} + straight(228, 220) + QStringList{QStringLiteral("条目 22")});
    type(dialog, HistoryDialog::kTextEdit, QStringLiteral("没有这种"));
    click(dialog, HistoryDialog::kSearchButton);
    EXPECT_EQ(summaries(dialog), QStringList());
    EXPECT_EQ(control<ReportView>(dialog, HistoryDialog::kList)->note(), HistoryDialog::kNothing);
    EXPECT_FALSE(enabled(dialog, HistoryDialog::kNextButton));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(HistoryDialogTest, AFailedReadSaysWhyAndKeepsThePageShown)
{
    CGeRenZhongXin page{QString()};
    HistoryDialog* dialog = open(page);
    ASSERT_NE(dialog, nullptr);
    // Makes the next read fail while page 1 is on screen. The message must carry the database's
    // own error, which names the table, and neither the rows nor the page number may move on.
    sql(QStringLiteral("DROP TABLE ChangeLog"));
    click(dialog, HistoryDialog::kNextButton);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown().value(0).startsWith(QStringLiteral("读取操作记录失败!\r\n错误信息:")));
    EXPECT_TRUE(prompter.shown().value(0).contains(QStringLiteral("ChangeLog")))
        << prompter.shown().value(0).toStdString();
    EXPECT_EQ(summaries(dialog).value(0), kRenamed);
    EXPECT_EQ(pageShown(dialog), QStringLiteral("第 1 页"));
}

} // namespace

// GoogleTest runs a TEST_P only for the values an instantiation supplies; this one supplies
// SQLite.
QUORVANE_ON_SQLITE(HistoryDialogTest);
