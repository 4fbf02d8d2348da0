/*
 * Checks how TaskReport::compute turns in-memory shops, items, keywords, buyers and tasks into
 * statistics rows, detail rows and per-day counts, and how DayRange picks the tasks that count.
 * Small builders make the records, which go into a TaskHolderData whose task lists are filled by
 * position beside the shop list. Each report test then computes a report for a scope, a view and a
 * range, and compares either its typed rows or the text of its cells. The two fixtures hold a data
 * set that their tests may change, since GoogleTest builds a new fixture object for each test.
 */
#include "tasks/TaskStatistics.h"

#include "tests/support/WindowDriver.h"
#include "tests/tasks/CatalogueRecords.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using Level = ReportScope::Level;

using CatalogueRecords::item;
using CatalogueRecords::keyword;
using CatalogueRecords::shop;

// The second text is derived from the first, so 张三 gives wx_张三. The two differ in every record,
// and a report that swapped the two buyer columns would fail the cell comparison.
CYuTang buyer(qint32 id, const QString& wangWang)
{
    CYuTang b;
    b.YuTangId = id;
    b.WangWang = wangWang;
    b.WeiXin = QStringLiteral("wx_") + wangWang;
    return b;
}

// Sets only the day and the money, for tests where the ids of the task play no part. The defaults
// of 100 and 20 serve tests that look at the day alone.
CRenWu task(TaskDay day, qint32 benJin = 100, qint32 yongJin = 20)
{
    CRenWu t;
    t.Nian = day.year;
    t.Yue = day.month;
    t.Ri = day.day;
    t.BenJin = benJin;
    t.YongJin = yongJin;
    return t;
}

// Builds on the shorter overload and adds the ids that link a task to its shop, item, keyword and
// buyer. An id may name a record that is absent from the lists, which is how the tests model a
// deleted item or buyer.
CRenWu task(qint32 id, qint32 shopId, qint32 itemId, qint32 keywordId, qint32 buyerId, TaskDay day, qint32 benJin,
            qint32 yongJin)
{
    CRenWu t = task(day, benJin, yongJin);
    t.RenWuId = id;
    t.DianPuId = shopId;
    t.HuoHaoId = itemId;
    t.GuanJianZiId = keywordId;
    t.YuMiaoId = buyerId;
    return t;
}

// Texts left out stay empty QStrings, so a shop node carries only its shop name. Nodes are
// described by text and not by id, which is why two items with the same text fall under one node.
ReportScope scopeOf(Level level, const QString& shop, const QString& item = {}, const QString& keyword = {})
{
    return {level, shop, item, keyword};
}

const DayRange kNovember{{2018, 11, 1}, {2018, 11, 30}};

// Every cell of a report, row by row.
QList<QStringList> cells(const TaskReport& report)
{
    QList<QStringList> rows;
    for (qsizetype row = 0; row < report.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < report.columns().size(); ++column)
            texts << report.cell(row, column);
        rows << texts;
    }
    return rows;
}

// One row of the range table: name goes into the failure trace, and counts is the expected answer
// of range.contains for a task on that day.
struct RangeCase {
    const char* name;
    DayRange range;
    TaskDay day;
    bool counts;
};

// The cases are chosen so that comparing day, month and year separately would fail. 1 March 2018
// lies in 15 February to 31 March although 1 is less than 15, and 20 January 2017 lies outside 15
// December 2017 to 15 January 2018 although its year matches the start. A range whose start is
// after its end contains nothing, not even its own two end days.
TEST(TaskStatisticsTest, ATaskCountsWhenItsDayIsInTheRangeComparingYearThenMonthThenDay)
{
    const RangeCase cases[] = {
        {"the only day of a one-day range", {{2018, 11, 9}, {2018, 11, 9}}, {2018, 11, 9}, true},
        {"the day before a one-day range", {{2018, 11, 9}, {2018, 11, 9}}, {2018, 11, 8}, false},
        {"the day after a one-day range", {{2018, 11, 9}, {2018, 11, 9}}, {2018, 11, 10}, false},
        {"the first day", kNovember, {2018, 11, 1}, true},
        {"the last day", kNovember, {2018, 11, 30}, true},
        {"the day before the first", kNovember, {2018, 10, 31}, false},
        {"the day after the last", kNovember, {2018, 12, 1}, false},
        {"a later day of an earlier month", {{2018, 2, 1}, {2018, 3, 31}}, {2018, 1, 31}, false},
        {"an earlier day of a later month", {{2018, 2, 15}, {2018, 3, 31}}, {2018, 3, 1}, true},
        {"the last day of the year a range starts in", {{2017, 12, 15}, {2018, 1, 15}}, {2017, 12, 31}, true},
        {"an early month of the year before", {{2017, 12, 15}, {2018, 1, 15}}, {2017, 1, 20}, false},
        {"a late month of the year after", {{2017, 12, 15}, {2018, 1, 15}}, {2018, 12, 1}, false},
        {"the start day of a range that starts after its end", {{2018, 11, 10}, {2018, 11, 9}}, {2018, 11, 10}, false},
        {"the end day of a range that starts after its end", {{2018, 11, 10}, {2018, 11, 9}}, {2018, 11, 9}, false},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.range.contains(task(c.day)), c.counts);
    }
}

TEST(TaskStatisticsTest, EveryShopGivesOneRowOfItsTasksInRangeAShopWithoutTasksNoughts)
{
    TaskHolderData copies;
    copies.arrDianPu = {shop(1, QStringLiteral("旗舰店")), shop(2, QStringLiteral("空店")),
                        shop(3, QStringLiteral("专卖店"))};
    // Only the first two tasks fall in November, so the row reads 2 tasks, 100 + 50 = 150
    // principal, 20 + 5 = 25 commission and 175 in total. The December task would add 70 and 7 if
    // the end of the range were ignored.
    copies.arrRenWu[0] = {task({2018, 11, 9}, 100, 20), task({2018, 11, 30}, 50, 5), task({2018, 12, 1}, 70, 7)};
    // The only task of the second shop is one day too early, so the shop keeps its row with
    // noughts and does not drop out of the report.
    copies.arrRenWu[1] = {task({2018, 10, 31}, 70, 7)};
    copies.arrRenWu[2] = {task({2018, 11, 1}, 200, 10)};

    // A default ReportScope stands for all shops, and the rows come in the order of the shop list.
    const TaskReport report = TaskReport::compute(copies, ReportScope{}, TaskView::Statistics, kNovember);

    EXPECT_EQ(cells(report), (QList<QStringList>{
                                 {QStringLiteral("旗舰店"), "2", "150", "25", "175"},
                                 {QStringLiteral("空店"), "0", "0", "0", "0"},
                                 {QStringLiteral("专卖店"), "1", "200", "10", "210"},
                             }));
}

TEST(TaskStatisticsTest, SumsPastThirtyTwoBitsStayExact)
{
    TaskHolderData copies;
    copies.arrDianPu = {shop(1, QStringLiteral("大店"))};
    // Three tasks of 2147483647 each make 6442450941 for principal and again for commission, and
    // the total column holds 12884901882. Adding in 32 bits at any step, the last addition
    // included, would give another number.
    const qint32 most = std::numeric_limits<qint32>::max();
    copies.arrRenWu[0] = {task({2018, 11, 9}, most, most), task({2018, 11, 10}, most, most),
                          task({2018, 11, 11}, most, most)};

    const TaskReport report = TaskReport::compute(copies, ReportScope{}, TaskView::Statistics, kNovember);

    const qint64 three = 3 * qint64(most);
    // value(0) yields a default element when the list is empty, so a missing row shows up as a
    // failed comparison and not as an out-of-range access.
    EXPECT_EQ(report.statisticsRows().value(0).sums, (TaskSums{3, three, three}));
    EXPECT_EQ(cells(report).value(0), (QStringList{QStringLiteral("大店"), "3", QString::number(three),
                                                   QString::number(three), QString::number(2 * three)}));
}

// Two shops; in 旗舰店 two items read "A1" (ids 11 and 12) and one "A2", and a task names
// an item that is gone. Keywords: "连衣裙" under item 11 and under A2, "长裙" under item 12.
class ScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copies.arrDianPu = {shop(1, QStringLiteral("旗舰店")), shop(2, QStringLiteral("专卖店"))};
        copies.arrHuoHao = {item(11, 1, QStringLiteral("A1")), item(12, 1, QStringLiteral("A1")),
                            item(13, 1, QStringLiteral("A2")), item(21, 2, QStringLiteral("A1"))};
        // 连衣裙 is entered once per item under its own id, so a keyword node can be matched by text
        // across ids 111 and 131 while the item text still keeps them apart.
        copies.arrGuanJianZi = {keyword(111, 11, QStringLiteral("连衣裙")), keyword(121, 12, QStringLiteral("长裙")),
                                keyword(131, 13, QStringLiteral("连衣裙")), keyword(211, 21, QStringLiteral("连衣裙"))};
        // Principal tells the tasks apart: 1, 2, 4, 8, ... so each sum names its tasks.
        copies.arrRenWu[0] = {
            task(1, 1, 11, 111, 0, {2018, 11, 9}, 1, 0),  task(2, 1, 12, 121, 0, {2018, 11, 9}, 2, 0),
            task(3, 1, 13, 131, 0, {2018, 11, 9}, 4, 0),  task(4, 1, 99, 999, 0, {2018, 11, 9}, 8, 0),
            task(5, 1, 11, 111, 0, {2018, 12, 9}, 16, 0), task(6, 1, 12, 111, 0, {2018, 11, 9}, 32, 0),
        };
        // This task has the same item and keyword texts as tasks of the first shop. Its 64 must
        // appear only under the second shop, so a match that ignored the shop would show in the
        // sum.
        copies.arrRenWu[1] = {task(7, 2, 21, 211, 0, {2018, 11, 9}, 64, 0)};
    }

    // Fixes the view and the range so that a test varies only the scope. An empty optional means
    // that no node is selected.
    TaskReport statistics(const std::optional<ReportScope>& scope) const
    {
        return TaskReport::compute(copies, scope, TaskView::Statistics, kNovember);
    }

    TaskHolderData copies;
};

// The expected principal is written as a sum of powers of two, so a wrong result tells which tasks
// were wrongly counted or missed: 35 is 1 + 2 + 32, tasks 1, 2 and 6.
struct ScopeCase {
    const char* name;
    ReportScope scope;
    QString rowName;
    qint64 benJin;
};

// Task 6 is the telling case: it names item 12 but keyword 111, which belongs to item 11. Both
// items read A1, so the task counts under A1 with 连衣裙 and gives 1 + 32 = 33. Task 4 names item 99,
// which is not in the list, so its item reads as empty and only the empty item node finds its 8.
// The 16 of task 5 is in no sum, as its day is in December.
TEST_F(ScopeTest, ANodeCountsTheTasksOfItsShopWhoseItemAndKeywordReadAsItsTexts)
{
    const QString flagship = QStringLiteral("旗舰店");
    const ScopeCase cases[] = {
        {"a shop node: every task of the shop", scopeOf(Level::Shop, flagship), flagship, 1 + 2 + 4 + 8 + 32},
        {"an item node: both items reading A1", scopeOf(Level::Item, flagship, "A1"), "A1", 1 + 2 + 32},
        {"an item node read empty: the task of the missing item", scopeOf(Level::Item, flagship, ""), "", 8},
        {"a keyword node: its text under any item reading A1",
         scopeOf(Level::Keyword, flagship, "A1", QStringLiteral("连衣裙")), QStringLiteral("连衣裙"), 1 + 32},
        {"a keyword node of another item", scopeOf(Level::Keyword, flagship, "A2", QStringLiteral("连衣裙")),
         QStringLiteral("连衣裙"), 4},
        {"a keyword node whose item has no such keyword",
         scopeOf(Level::Keyword, flagship, "A2", QStringLiteral("长裙")), QStringLiteral("长裙"), 0},
        {"the other shop", scopeOf(Level::Item, QStringLiteral("专卖店"), "A1"), "A1", 64},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskReport report = statistics(c.scope);
        // Must be an ASSERT, because the next lines index row 0. A node without matching tasks
        // still has its one row, with a principal of 0.
        ASSERT_EQ(report.statisticsRows().size(), 1);
        EXPECT_EQ(report.statisticsRows()[0].name, c.rowName);
        EXPECT_EQ(report.statisticsRows()[0].sums.benJin, c.benJin);
    }
}

// The two empty results differ: a shop name that is not found still gives the five statistics
// columns of an item node, while no node at all gives no columns either.
TEST_F(ScopeTest, AShopThatIsNotThereOrNoNodeGivesAnEmptyList)
{
    const TaskReport missing = statistics(scopeOf(Level::Item, QStringLiteral("旧店"), "A1"));
    EXPECT_EQ(missing.rowCount(), 0);
    EXPECT_EQ(missing.columns().size(), 5);

    const TaskReport none = statistics(std::nullopt);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_TRUE(none.columns().isEmpty());
}

TEST_F(ScopeTest, OnlyTheFirstTenShopsHaveTasksToCount)
{
    // The fixture's tasks stay in place, since only the number of rows matters here. Eleven shops
    // are one more than the report covers, so the eleventh gives no row, whether all shops are
    // asked for or it is named directly.
    copies.arrDianPu.clear();
    for (qint32 id = 1; id <= 11; ++id)
        copies.arrDianPu << shop(id, QStringLiteral("店%1").arg(id));

    EXPECT_EQ(statistics(ReportScope{}).rowCount(), kShopPositions);
    EXPECT_EQ(statistics(scopeOf(Level::Shop, QStringLiteral("店11"))).rowCount(), 0);
}

struct ColumnsCase {
    Level level;
    TaskView view;
    QStringList titles;
    QList<int> widths;
};

// The columns depend on scope and view alone, so no data is needed. The leading columns narrow
// with the scope: shop and item in the details of all shops or one shop, then only the item, then
// only the keyword. Widths are checked as well, since the item column is 100 wide for all shops
// but 200 for a single shop.
TEST(TaskStatisticsTest, EachScopeAndViewHasItsColumns)
{
    const QString shop = QStringLiteral("店铺名");
    const QString item = QStringLiteral("货号");
    const QString keyword = QStringLiteral("关键字");
    const QStringList sums = {QStringLiteral("任务数量"), QStringLiteral("支出本金"), QStringLiteral("支出佣金"),
                              QStringLiteral("共计支出")};
    const QStringList task = {QStringLiteral("旺旺名"), QStringLiteral("微信"), QStringLiteral("任务时间"),
                              QStringLiteral("本金"), QStringLiteral("佣金")};
    const ColumnsCase cases[] = {
        {Level::AllShops, TaskView::Statistics, QStringList{shop} + sums, {100, 100, 100, 100, 100}},
        {Level::AllShops, TaskView::Details, QStringList{shop, item} + task, {100, 100, 100, 100, 100, 100, 100}},
        {Level::Shop, TaskView::Statistics, QStringList{shop} + sums, {100, 100, 100, 100, 100}},
        {Level::Shop, TaskView::Details, QStringList{shop, item} + task, {100, 200, 100, 100, 100, 100, 100}},
        {Level::Item, TaskView::Statistics, QStringList{item} + sums, {200, 100, 100, 100, 100}},
        {Level::Item, TaskView::Details, QStringList{item} + task, {200, 100, 100, 100, 100, 100}},
        {Level::Keyword, TaskView::Statistics, QStringList{keyword} + sums, {350, 80, 80, 80, 80}},
        {Level::Keyword, TaskView::Details, QStringList{keyword} + task, {350, 80, 80, 80, 80, 80}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.level) << " " << int(c.view));
        QStringList titles;
        QList<int> widths;
        for (const TaskReport::Column& column : TaskReport::columnsOf(c.level, c.view)) {
            titles << column.title;
            widths << column.width;
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(widths, c.widths);
    }
}

// One shop's tasks by two buyers, one of whom is gone, and the item and keyword texts.
class DetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Id 5 occurs twice and the first entry must win, so task 1 shows 张三 and never 同号. Id 7,
        // used by task 2, is absent, and that row is kept with both buyer cells empty.
        copies.arrYuTang = {buyer(5, QStringLiteral("张三")), buyer(6, QStringLiteral("李四")),
                            buyer(5, QStringLiteral("同号"))};
        copies.arrDianPu = {shop(1, QStringLiteral("旗舰店")), shop(2, QStringLiteral("专卖店"))};
        copies.arrHuoHao = {item(11, 1, QStringLiteral("A1")), item(21, 2, QStringLiteral("B1"))};
        copies.arrGuanJianZi = {keyword(111, 11, QStringLiteral("连衣裙")), keyword(211, 21, QStringLiteral("短裙"))};
        copies.arrRenWu[0] = {task(1, 1, 11, 111, 5, {2018, 11, 9}, 128, 8),
                              task(2, 1, 11, 111, 7, {2018, 11, 30}, 99, 6)};
        copies.arrRenWu[1] = {task(3, 2, 21, 211, 6, {2018, 11, 1}, 50, 5)};
    }

    TaskHolderData copies;
};

TEST_F(DetailsTest, EveryTaskInRangeGivesARowWithItsBuyerItemDateAndMoney)
{
    const TaskReport all = TaskReport::compute(copies, ReportScope{}, TaskView::Details, kNovember);
    EXPECT_EQ(cells(all), (QList<QStringList>{
                              {QStringLiteral("旗舰店"), "A1", QStringLiteral("张三"), QStringLiteral("wx_张三"),
                               QStringLiteral("2018年11月9日"), "128", "8"},
                              {QStringLiteral("旗舰店"), "A1", "", "", QStringLiteral("2018年11月30日"), "99", "6"},
                              {QStringLiteral("专卖店"), "B1", QStringLiteral("李四"), QStringLiteral("wx_李四"),
                               QStringLiteral("2018年11月1日"), "50", "5"},
                          }));

    // At a keyword node the row starts with the keyword text, and the shop and item columns fall
    // away.
    const ReportScope keywordNode = scopeOf(Level::Keyword, QStringLiteral("专卖店"), "B1", QStringLiteral("短裙"));
    const TaskReport keyword = TaskReport::compute(copies, keywordNode, TaskView::Details, kNovember);
    EXPECT_EQ(cells(keyword),
              (QList<QStringList>{{QStringLiteral("短裙"), QStringLiteral("李四"), QStringLiteral("wx_李四"),
                                   QStringLiteral("2018年11月1日"), "50", "5"}}));
}

// A computed report must hold its own texts and numbers. The changes remove a task and a shop and
// alter a principal, a buyer name and an item text, so a report that looked anything up again when
// a cell is read would differ from the cells taken before.
TEST_F(DetailsTest, TheRowsStayAsTheyWereWhenTheCopiesChangeAfterwards)
{
    const TaskReport report = TaskReport::compute(copies, ReportScope{}, TaskView::Details, kNovember);
    const QList<QStringList> shown = cells(report);

    copies.arrRenWu[0].removeFirst();
    copies.arrRenWu[1][0].BenJin = 1;
    copies.arrYuTang[0].WangWang = QStringLiteral("改名");
    copies.arrHuoHao[0].HuoHao = QStringLiteral("Z9");
    copies.arrDianPu.removeFirst();

    EXPECT_EQ(cells(report), shown);
}

// The tasks are given out of order, and the result must be sorted by day with the gaps filled: 2
// on the 1st, 1 on the 2nd, noughts on the 3rd and 4th, 3 on the 5th, nought on the 6th and 1 on
// the 7th. The task of 30 February lies between the range's ends by number but is no real date, so
// it gives no entry.
TEST(TaskStatisticsTest, TasksPerDayCountEachDayAndDropToNoneBetweenDaysApart)
{
    TaskHolderData copies;
    copies.arrDianPu = {shop(1, QStringLiteral("店"))};
    copies.arrRenWu[0] = {task({2018, 11, 5}), task({2018, 11, 1}), task({2018, 11, 2}), task({2018, 11, 1}),
                          task({2018, 11, 5}), task({2018, 11, 7}), task({2018, 2, 30}), task({2018, 11, 5})};

    // The range spans the whole year, yet the expected list runs only from the first to the last
    // day that has a task, not from January to December.
    const DayRange wide{{2018, 1, 1}, {2018, 12, 31}};
    const TaskReport report = TaskReport::compute(copies, ReportScope{}, TaskView::Details, wide);

    const auto day = [](int d) { return QDate(2018, 11, d); };
    EXPECT_EQ(
        report.tasksPerDay(),
        (QList<DayCount>{{day(1), 2}, {day(2), 1}, {day(3), 0}, {day(4), 0}, {day(5), 3}, {day(6), 0}, {day(7), 1}}));
}

} // namespace
