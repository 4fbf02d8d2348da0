/*
 * Stores a small catalogue with a few tasks, drives a CYuLanRenWu page through its controls and
 * compares the list, chart, tree, messages and exported files with what the store should yield.
 * SetUp fills only the store. A test calls open() before it touches a control, since page is null
 * until then. Later changes reach the page through forwarding, where it is attached as the
 * YuLanRenWu receiver. The readers such as rows(), bars() and titles() ask the live widgets at
 * each call, so an expectation sees the state the last action left.
 */
#include "tasks/CYuLanRenWu.h"
#include "tests/buyers/BuyerFixture.h"
#include "tests/support/DeletedBehindTheRules.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/ModelCheck.h"
#include "tests/support/WindowDriver.h"
#include "tests/support/WorkbookCells.h"
#include "widgets/ReportView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QSet>
#include <QStackedBarSeries>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

namespace {

using Page = CYuLanRenWu;
using Rows = QList<QStringList>;

const QString kFlagship = QStringLiteral("旗舰店");
const QString kOutlet = QStringLiteral("专卖店");
const QString kEmpty = QStringLiteral("空店");
const QString kDress = QStringLiteral("连衣裙");
// Holds a comma and double quotes, the characters a CSV field has to be quoted for, so the export
// test covers both the enclosing and the doubling of quotes.
const QString kOddKeyword = QStringLiteral("长裙,\"新款\"");
// Headings of the sums while the scope is every shop or one shop. Under an item or a keyword the
// first heading changes to 货号 or 关键字.
const QStringList kShopSums = {QStringLiteral("店铺名"), QStringLiteral("任务数量"), QStringLiteral("支出本金"),
                               QStringLiteral("支出佣金"), QStringLiteral("共计支出")};
// Headings of the task-by-task view for every shop or one shop. A keyword scope drops 店铺名 and 货号
// and starts with 关键字 instead.
const QStringList kShopTasks = {QStringLiteral("店铺名"), QStringLiteral("货号"),     QStringLiteral("旺旺名"),
                                QStringLiteral("微信"),   QStringLiteral("任务时间"), QStringLiteral("本金"),
                                QStringLiteral("佣金")};
// Both ends count as part of the range: the 专卖店 task on 30 November is in the sums, the task of 1
// December is not.
const QDate kFirst(2018, 11, 1);
const QDate kLast(2018, 11, 30);

// Three shops, the last without tasks; item A1 of 旗舰店 with two keywords, B1 of 专卖店
// with one; tasks in November 2018 and one in December:
//   旗舰店  A1 连衣裙        zhangsan  2018-11-9   100 20
//   旗舰店  A1 长裙,"新款"   lisi      2018-11-10   50  5
//   旗舰店  A1 连衣裙        lisi      2018-12-1    70  7
//   专卖店  B1 短裙          zhangsan  2018-11-30  200 10
class StatisticsPageTest : public BuyerTest {
protected:
    // Parents are stored before their children because each add needs the id of the one before.
    // The tasks are stored before open(), so the page meets them through the load and not as
    // change messages.
    void SetUp() override
    {
        BuyerTest::SetUp();
        flagship = addShop(kFlagship);
        const qint32 outlet = addShop(kOutlet);
        empty = addShop(kEmpty);
        a1 = addItem(flagship, QStringLiteral("A1"));
        const qint32 b1 = addItem(outlet, QStringLiteral("B1"));
        const qint32 dress = addKeyword(a1, kDress);
        const qint32 odd = addKeyword(a1, kOddKeyword);
        const qint32 skirt = addKeyword(b1, QStringLiteral("短裙"));
        zhangsan = addBuyer(buyer(QStringLiteral("zhangsan")));
        const qint32 lisi = addBuyer(buyer(QStringLiteral("lisi")));
        addTaskOn(flagship, a1, dress, zhangsan, {2018, 11, 9}, 100, 20);
        addTaskOn(flagship, a1, odd, lisi, {2018, 11, 10}, 50, 5);
        // Lies one day past kLast. Widening the range to the end of December therefore lifts 旗舰店
        // from 2 tasks, 150 and 25 to 3 tasks, 220 and 32.
        addTaskOn(flagship, a1, dress, lisi, {2018, 12, 1}, 70, 7);
        addTaskOn(outlet, b1, skirt, zhangsan, {2018, 11, 30}, 200, 10);
    }

    // The id is read back as the newest one in the table, so nothing else may be added to it in
    // between. EXPECT is used because ASSERT cannot stand in a function that returns a value;
    // after a failed add the caller gets an older id.
    qint32 addItem(qint32 shopId, const QString& number)
    {
        EXPECT_EQ(CShuJuKu().AddHuoHao(item(shopId, number)), CShuJuKu::kDone);
        return newestId(QStringLiteral("HuoHao"));
    }
    qint32 addKeyword(qint32 itemId, const QString& text)
    {
        CGuanJianZi keyword;
        keyword.HuoHaoId = itemId;
        keyword.GuanJianZi = text;
        EXPECT_EQ(CShuJuKu().AddGuanJianZi(keyword), CShuJuKu::kDone);
        return newestId(QStringLiteral("GuanJianZi"));
    }
    // Only builds the record, so a test can store it itself and assert the result, or give it ids
    // that addTaskOn is not used with, such as the item id -1.
    static CRenWu taskOn(qint32 shopId, qint32 itemId, qint32 keywordId, qint32 buyerId, TaskDay day, qint32 benJin,
                         qint32 yongJin)
    {
        CRenWu t = task(shopId, buyerId, day.year, day.month, day.day);
        t.HuoHaoId = itemId;
        t.GuanJianZiId = keywordId;
        t.BenJin = benJin;
        t.YongJin = yongJin;
        return t;
    }
    void addTaskOn(qint32 shopId, qint32 itemId, qint32 keywordId, qint32 buyerId, TaskDay day, qint32 benJin,
                   qint32 yongJin)
    {
        EXPECT_EQ(CShuJuKu().AddRenWu(taskOn(shopId, itemId, keywordId, buyerId, day, benJin, yongJin)),
                  CShuJuKu::kDone);
    }

    // Loads the account into the page's data object as the background loader does, then
    // makes the page in the main window, which hands it the change messages.
    void open()
    {
        // The load comes before the constructor because the page fills its tree and list from data
        // when it is made; no message announces the loaded records afterwards.
        load(Receiver::YuLanRenWu, data);
        page = std::make_unique<Page>(data, &forwarding);
        models.watchLists(*page);
        forwarding.attach(Receiver::YuLanRenWu, page.get());
        // Takes the place of the file dialog. The lambda reads chosenPath at the moment of the
        // call, so a test can change it between two exports, and an empty path stands for a
        // chooser left without a choice.
        page->setFileChooser([this](QWidget*, const QString& proposed) {
            proposedPaths << proposed;
            return chosenPath;
        });
        // Forgets what loading and construction may have shown, so a test counts messages from
        // here on.
        prompter.clear();
    }

    // Each date that differs from the old one is a change of its own, and the page recalculates on
    // it without a button. Between the two calls it works on a mixed range, such as the new start
    // with the old end; only the state after both is compared.
    void setRange(QDate first, QDate last) const
    {
        control<QDateEdit>(page.get(), Page::kStartDate)->setDate(first);
        control<QDateEdit>(page.get(), Page::kEndDate)->setDate(last);
    }

    QTableView* list() const { return control<QTableView>(page.get(), Page::kList); }
    QStringList titles() const
    {
        QStringList texts;
        for (int c = 0; c < list()->model()->columnCount(); ++c)
            texts << list()->model()->headerData(c, Qt::Horizontal).toString();
        return texts;
    }
    // Takes the display text of the cells, so amounts are compared as strings such as "150" and
    // days as they are written in the list.
    Rows rows() const
    {
        const QAbstractItemModel* model = list()->model();
        Rows all;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            all << cells;
        }
        return all;
    }

    QTreeWidget* tree() const { return control<QTreeWidget>(page.get(), Page::kTree); }
    // The node reached from the root by texts, or nullptr.
    QTreeWidgetItem* node(const QStringList& path) const
    {
        // With an empty path the loop does not run and the invisible root itself is returned.
        QTreeWidgetItem* found = tree()->invisibleRootItem();
        for (const QString& text : path) {
            QTreeWidgetItem* next = nullptr;
            // At the first text without a match found becomes null, and the guard lets the
            // remaining texts pass without using it. The test of next stops at the first of
            // several siblings with the same text.
            for (int i = 0; found && i < found->childCount() && !next; ++i) {
                if (found->child(i)->text(0) == text)
                    next = found->child(i);
            }
            found = next;
        }
        return found;
    }
    void selectNode(const QStringList& path) const
    {
        QTreeWidgetItem* chosen = node(path);
        // The assertion leaves only this helper. The calling test goes on with the old selection,
        // so its later failures may just follow from this one.
        ASSERT_NE(chosen, nullptr) << path.join(u'/').toStdString();
        // Setting the node that is already current is no change and raises no signal, so a test
        // that needs a reaction must choose a different node or have the selection cleared first.
        tree()->setCurrentItem(chosen);
    }
    QStringList childTexts(const QStringList& path) const
    {
        QStringList texts;
        // An empty path lists the shops. A path that leads nowhere gives an empty list, the same
        // as a node without children.
        const QTreeWidgetItem* parent = path.isEmpty() ? tree()->invisibleRootItem() : node(path);
        for (int i = 0; parent && i < parent->childCount(); ++i)
            texts << parent->child(i)->text(0);
        return texts;
    }

    QChart* chart() const { return control<QChartView>(page.get(), Page::kChart)->chart(); }
    // The values of each bar set of the chart, by set.
    QList<QList<qreal>> bars() const
    {
        QList<QList<qreal>> values;
        const auto* series = qobject_cast<QStackedBarSeries*>(chart()->series().value(0));
        if (!series)
            return values;
        for (const QBarSet* set : series->barSets()) {
            QList<qreal> one;
            for (int i = 0; i < set->count(); ++i)
                one << set->at(i);
            values << one;
        }
        return values;
    }
    QStringList dateLabels() const
    {
        // The bar chart's QBarCategoryAxis is no QCategoryAxis, so in the sums view the cast fails
        // and the list is empty.
        auto* dates = qobject_cast<QCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
        return dates ? dates->categoriesLabels() : QStringList();
    }
    // Gives the number of tasks at each point, in the order of the line; the position on the date
    // axis is not part of it.
    QList<qreal> lineHeights() const
    {
        QList<qreal> heights;
        if (const auto* series = qobject_cast<QLineSeries*>(chart()->series().value(0))) {
            for (const QPointF& p : series->points())
                heights << p.y();
        }
        return heights;
    }

    // Reads without text translation, so the byte order mark and the CRLF line ends are compared
    // as they were written. A file that cannot be opened gives the same empty array as an empty
    // file.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order: models goes first, then the page it watches, and
    // only then forwarding and data, which the page was made with. Keep page below those two.
    qint32 flagship = 0, empty = 0, a1 = 0, zhangsan = 0;
    TaskHolderData data;
    ForwardingMainWindow forwarding;
    std::unique_ptr<Page> page;
    QTemporaryDir dir;
    QString chosenPath;
    QStringList proposedPaths;
    ModelChecks models;
};

// Name, number of tasks, principal, commission and their total: 旗舰店 has 100 + 50 = 150 and 20 + 5
// = 25, together 175. A shop without tasks keeps its row of zeros. The shop names are defined
// further up in this file, so they are initialized before this list uses them.
const Rows kNovemberSums = {
    {kFlagship, "2", "150", "25", "175"}, {kOutlet, "1", "200", "10", "210"}, {kEmpty, "0", "0", "0", "0"}};

// The stored tasks are all from 2018, so a range of just the current day finds none and the list
// shows zeros while the chart shows its reason.
TEST_P(StatisticsPageTest, OpensOnTodayWithARowForEveryShopAndTheCatalogueTree)
{
    open();

    for (int id : {Page::kStartDate, Page::kEndDate}) {
        EXPECT_EQ(control<QDateEdit>(page.get(), id)->date(), QDate::currentDate());
        // A locale's short date format may show two digits of the year; the page has to show all
        // four.
        EXPECT_TRUE(control<QDateEdit>(page.get(), id)->displayFormat().contains(QStringLiteral("yyyy")));
    }
    EXPECT_EQ(titles(), kShopSums);
    for (int c = 0; c < kShopSums.size(); ++c)
        EXPECT_GE(list()->columnWidth(c), 100) << c;
    EXPECT_EQ(rows(),
              (Rows{{kFlagship, "0", "0", "0", "0"}, {kOutlet, "0", "0", "0", "0"}, {kEmpty, "0", "0", "0", "0"}}));
    EXPECT_EQ(childTexts({}), (QStringList{kFlagship, kOutlet, kEmpty}));
    EXPECT_EQ(childTexts({kFlagship, "A1"}), (QStringList{kDress, kOddKeyword}));
    // No task today: no bars of zeros, but the reason.
    EXPECT_TRUE(bars().isEmpty());
    EXPECT_EQ(chart()->title(), QStringLiteral("所选时间内没有任务"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(StatisticsPageTest, ARangeOfDaysIsSummedPerShopOrListedTaskByTaskWithItsChart)
{
    open();
    setRange(kFirst, kLast);
    EXPECT_EQ(rows(), kNovemberSums);
    // One inner list per bar set: 150, 200 and 0 are the principals of the three shops, 25, 10 and
    // 0 their commissions.
    EXPECT_EQ(bars(), (QList<QList<qreal>>{{150, 200, 0}, {25, 10, 0}}));
    auto* names = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->categories(), (QStringList{kFlagship, kOutlet, kEmpty}));

    click(page.get(), Page::kDetailsButton);
    EXPECT_EQ(titles(), kShopTasks);
    EXPECT_EQ(rows(),
              (Rows{{kFlagship, "A1", "zhangsan", "wx_zhangsan", QStringLiteral("2018年11月9日"), "100", "20"},
                    {kFlagship, "A1", "lisi", "wx_lisi", QStringLiteral("2018年11月10日"), "50", "5"},
                    {kOutlet, "B1", "zhangsan", "wx_zhangsan", QStringLiteral("2018年11月30日"), "200", "10"}}));
    // The 9th and 10th, down to none on the 11th and the 29th, one on the 30th.
    EXPECT_EQ(lineHeights(), (QList<qreal>{1, 1, 0, 0, 1}));

    setRange(QDate(2018, 12, 2), QDate(2018, 12, 2));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(chart()->series().isEmpty());
    EXPECT_TRUE(chart()->axes().isEmpty());

    // One day is one visible point under one date; a longer range writes no date twice.
    setRange(QDate(2018, 12, 1), QDate(2018, 12, 1));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(lineHeights(), QList<qreal>{1});
    // A line of a single point has no segment to draw, so without visible points the chart would
    // look empty.
    EXPECT_TRUE(qobject_cast<QLineSeries*>(chart()->series().value(0))->pointsVisible());
    EXPECT_EQ(dateLabels(), QStringList{QStringLiteral("2018-12-01")});
    setRange(QDate(2018, 11, 9), QDate(2018, 12, 1));
    const QStringList labels = dateLabels();
    EXPECT_EQ(labels.first(), QStringLiteral("2018-11-09"));
    // The range from 9 November to 1 December spans 23 days, yet at most seven of them are
    // labelled.
    EXPECT_LE(labels.size(), 7);
    // A set drops duplicates, so equal sizes mean that no date is written twice.
    EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size());
    setRange(QDate(2018, 12, 1), QDate(2018, 12, 1));

    // Switching the view keeps the range: 1 December alone gives one task with 70 + 7 = 77.
    click(page.get(), Page::kStatisticsButton);
    EXPECT_EQ(rows().value(0), (QStringList{kFlagship, "1", "70", "7", "77"}));
}

// The page ignores the first change of the tree's selection. Tests that need a scope therefore
// spend one selection before the one that counts.
TEST_P(StatisticsPageTest, TheTreeSetsTheScopeFromItsSecondSelectionOnAndTheOverviewGoesBack)
{
    open();
    setRange(kFirst, kLast);

    selectNode({kFlagship, "A1", kDress});
    EXPECT_EQ(rows(), kNovemberSums); // the first selection change is not the operator's

    selectNode({kFlagship, "A1", kOddKeyword});
    EXPECT_EQ(titles().value(0), QStringLiteral("关键字"));
    EXPECT_EQ(rows(), (Rows{{kOddKeyword, "1", "50", "5", "55"}}));

    selectNode({kFlagship, "A1", kDress});
    EXPECT_EQ(rows(), (Rows{{kDress, "1", "100", "20", "120"}}));
    // The view and the scope are independent: the button changes the columns but keeps the
    // keyword, and the selections below change the scope but stay in the details view.
    click(page.get(), Page::kDetailsButton);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("关键字"), QStringLiteral("旺旺名"), QStringLiteral("微信"),
                                     QStringLiteral("任务时间"), QStringLiteral("本金"), QStringLiteral("佣金")}));
    EXPECT_GE(list()->columnWidth(0), 350);
    EXPECT_EQ(rows(), (Rows{{kDress, "zhangsan", "wx_zhangsan", QStringLiteral("2018年11月9日"), "100", "20"}}));

    selectNode({kFlagship, "A1"});
    EXPECT_EQ(titles().value(0), QStringLiteral("货号"));
    // Item A1 has two tasks in November, one for each of its keywords; its third task is from
    // December.
    EXPECT_EQ(rows().size(), 2);
    selectNode({kFlagship});
    EXPECT_EQ(titles(), kShopTasks);
    EXPECT_EQ(rows().size(), 2);

    click(page.get(), Page::kOverviewButton);
    // Three rows would fit either view, as there are three shops and also three November tasks.
    // The click on the statistics button then fixes the view before the sums are compared.
    EXPECT_EQ(rows().size(), 3);
    click(page.get(), Page::kStatisticsButton);
    EXPECT_EQ(rows(), kNovemberSums);
    // The overview lets go of the node, so choosing it again is a change.
    selectNode({kFlagship});
    EXPECT_EQ(rows(), (Rows{{kFlagship, "2", "150", "25", "175"}}));
}

// The page takes each change into data and the tree at once, but leaves the list and chart as they
// are until the operator acts. A click on the button of the view already shown is enough to
// rebuild them.
TEST_P(StatisticsPageTest, ChangeMessagesKeepTheCopiesButTheListWaitsForTheNextAction)
{
    open();
    setRange(kFirst, kLast);

    // The store takes no task without its keyword; the empty shop's has none of its own.
    const qint32 dress = sql(QStringLiteral("SELECT min(GuanJianZiId) FROM GuanJianZi")).value(0).toInt();
    ASSERT_EQ(CShuJuKu().AddRenWu(taskOn(empty, -1, dress, zhangsan, {2018, 11, 15}, 30, 3)), CShuJuKu::kDone);
    ASSERT_EQ(CShuJuKu().AddDianPu(QStringLiteral("新店")), CShuJuKu::kDone);
    // The task collections stand in the order of the shops, so index 2 belongs to 空店, the third
    // one.
    EXPECT_EQ(data.arrRenWu[2].size(), 1);
    EXPECT_EQ(childTexts({}), (QStringList{kFlagship, kOutlet, kEmpty, QStringLiteral("新店")}));
    EXPECT_EQ(rows(), kNovemberSums);
    EXPECT_EQ(bars().value(0), (QList<qreal>{150, 200, 0}));

    click(page.get(), Page::kStatisticsButton);
    EXPECT_EQ(rows(), (Rows{kNovemberSums[0],
                            kNovemberSums[1],
                            {kEmpty, "1", "30", "3", "33"},
                            {QStringLiteral("新店"), "0", "0", "0", "0"}}));
    // The chart gains a fourth bar for the new shop, and the third rises from 0 to the added
    // principal of 30.
    EXPECT_EQ(bars().value(0), (QList<qreal>{150, 200, 30, 0}));
}

TEST_P(StatisticsPageTest, ARebuiltTreeKeepsTheChosenNodeAndGoesBackToEveryShopWhenItIsGone)
{
    open();
    setRange(kFirst, kLast);
    // Spent on the page's ignored first selection, so that the next one sets the scope.
    selectNode({kOutlet});
    selectNode({kFlagship, "A1", kOddKeyword});
    const Rows oddOnly = {{kOddKeyword, "1", "50", "5", "55"}};
    ASSERT_EQ(rows(), oddOnly);

    // Another item joins and the chosen keyword's item is renamed: the keyword stays chosen.
    ASSERT_EQ(CShuJuKu().AddHuoHao(item(flagship, QStringLiteral("A2"))), CShuJuKu::kDone);
    // A copy and not a reference: the update needs the record as it was, while the message it
    // causes changes the entry in data.
    const CHuoHao a1Record = data.arrHuoHao.first();
    CHuoHao renamed = a1Record;
    renamed.HuoHao = QStringLiteral("A1新");
    ASSERT_EQ(CShuJuKu().UpdateHuoHao(a1Record, renamed), CShuJuKu::kDone);
    EXPECT_EQ(childTexts({kFlagship}), (QStringList{QStringLiteral("A1新"), "A2"}));
    // The path is walked again through the renamed item, so the current node must be the one in
    // the tree as it now stands.
    EXPECT_EQ(tree()->currentItem(), node({kFlagship, QStringLiteral("A1新"), kOddKeyword}));
    EXPECT_EQ(rows(), oddOnly); // the list waits for the next action
    // The new end date makes the page rebuild its list. The keyword has no December task, so
    // unchanged sums show that the scope survived the rename.
    setRange(kFirst, QDate(2018, 12, 31));
    EXPECT_EQ(rows(), oddOnly);

    // The keyword goes (the store keeps a keyword a task names, so the page hears it as a
    // change another client made): the page shows every shop.
    const CGuanJianZi odd = *std::find_if(data.arrGuanJianZi.cbegin(), data.arrGuanJianZi.cend(),
                                          [](const CGuanJianZi& k) { return k.GuanJianZi == kOddKeyword; });
    forwarding.take(Change<CGuanJianZi>::deleted(odd));
    EXPECT_EQ(tree()->currentItem(), nullptr);
    EXPECT_EQ(titles(), kShopSums);
    // Unlike after the rename, the list changes at once because the scope it showed is gone. The
    // range now ends on 31 December, so 旗舰店 has three tasks: 100 + 50 + 70 = 220 and 20 + 5 + 7 =
    // 32.
    EXPECT_EQ(
        rows(),
        (Rows{{kFlagship, "3", "220", "32", "252"}, {kOutlet, "1", "200", "10", "210"}, {kEmpty, "0", "0", "0", "0"}}));
}

TEST_P(StatisticsPageTest, AListWithoutATaskSaysWhyInTheListAndTheChart)
{
    const QString nothingInRange = QStringLiteral("所选时间内没有任务");
    const QString startAfterEnd = QStringLiteral("开始时间晚于结束时间,请重新选择");
    const Rows zeros{{kFlagship, "0", "0", "0", "0"}, {kOutlet, "0", "0", "0", "0"}, {kEmpty, "0", "0", "0", "0"}};
    open();
    // All cases run on the same page. Each sets both the range and the view, so none depends on
    // what the one before it left.
    const struct {
        const char* what;
        QDate first;
        QDate last;
        int view;
        Rows rows;
        QString note;
    } cases[] = {
        {"tasks in the range", kFirst, kLast, Page::kStatisticsButton, kNovemberSums, QString()},
        {"sums of a range without a task", QDate(2018, 12, 2), QDate(2018, 12, 2), Page::kStatisticsButton, zeros,
         nothingInRange},
        {"details of a range without a task",
         QDate(2018, 12, 2),
         QDate(2018, 12, 2),
         Page::kDetailsButton,
         {},
         nothingInRange},
        {"sums of an inverted range", kLast, kFirst, Page::kStatisticsButton, zeros, startAfterEnd},
        {"details of an inverted range", kLast, kFirst, Page::kDetailsButton, {}, startAfterEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setRange(c.first, c.last);
        click(page.get(), c.view);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(control<ReportView>(page.get(), Page::kList)->note(), c.note);
        // The chart carries the same text as the list, and no title when there are tasks.
        EXPECT_EQ(chart()->title(), c.note);
        // No bars of zeros under an axis of 0 to 1: the chart is empty but for the note.
        EXPECT_EQ(chart()->series().isEmpty(), !c.note.isEmpty());
        EXPECT_EQ(chart()->axes().isEmpty(), !c.note.isEmpty());
    }

    // Loops over a copy, since each deletion takes a shop out of data.arrDianPu while the loop is
    // running.
    for (const CDianPu& shop : DianPuList(data.arrDianPu))
        deleteBehindTheRules(shop);
    // The range is still the inverted one of the last case, so the missing shops are named ahead
    // of the wrong dates.
    EXPECT_EQ(control<ReportView>(page.get(), Page::kList)->note(),
              QStringLiteral("还没有店铺,请先在“店铺”菜单中添加店铺"));
}

TEST_P(StatisticsPageTest, ExportSavesTheListAsShownAndSaysHowItWent)
{
    open();
    setRange(kFirst, kLast);
    // Uses up the ignored first selection; the keyword chosen next is the scope that gets
    // exported.
    selectNode({kFlagship});
    selectNode({kFlagship, "A1", kOddKeyword});
    chosenPath = dir.filePath(QStringLiteral("任务统计.csv"));

    click(page.get(), Page::kExportButton);

    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("导出成功\r\n文件保存在:") + chosenPath});
    // A UTF-8 byte order mark, the headings and the one row of the keyword, each line ended by
    // CRLF. The keyword is enclosed in quotes for its comma, and each quote inside it is doubled.
    EXPECT_EQ(contents(chosenPath),
              QByteArray("\xEF\xBB\xBF") +
                  QStringLiteral("关键字,任务数量,支出本金,支出佣金,共计支出\r\n\"长裙,\"\"新款\"\"\",1,50,5,55\r\n")
                      .toUtf8());
}

TEST_P(StatisticsPageTest, AWorkbookHoldsCountsAndMoneyAsNumbersAndDaysAsDates)
{
    open();
    setRange(kFirst, kLast);
    const QString taskDay = QStringLiteral("任务时间");
    // A column that is neither listed here nor the task day must hold numbers.
    const QStringList textColumns{QStringLiteral("店铺名"), QStringLiteral("货号"), QStringLiteral("旺旺名"),
                                  QStringLiteral("微信")};
    for (const Page::ControlId view : {Page::kOverviewButton, Page::kDetailsButton}) {
        click(page.get(), view);
        // The view's id in the name gives each round its own file, so the second export cannot be
        // mistaken for the first.
        chosenPath = dir.filePath(QStringLiteral("任务%1.xlsx").arg(int(view)));
        click(page.get(), Page::kExportButton);
        ASSERT_EQ(prompter.shown().value(0), QStringLiteral("导出成功\r\n文件保存在:") + chosenPath);
        prompter.clear();

        const QHash<QString, WorkbookCell> cells = workbookCells(chosenPath);
        const QStringList columns = titles();
        const Rows shown = rows();
        // Three shops in one view and three November tasks in the other. Without this check an
        // empty list would pass, as the loops below would compare nothing.
        ASSERT_EQ(shown.size(), 3);
        for (qsizetype r = 0; r < shown.size(); ++r) {
            for (qsizetype c = 0; c < columns.size(); ++c) {
                // Sheet rows count from 1 and the headings fill the first, so list row 0 is sheet
                // row 2; row 0, column 4 is cell E2. The letter arithmetic holds for up to 26
                // columns.
                const QString reference = QString(QChar(char16_t(u'A' + c))) + QString::number(r + 2);
                SCOPED_TRACE(reference.toStdString());
                const WorkbookCell cell = cells.value(reference);
                if (columns[c] == taskDay) {
                    // The list shows the day as text while the sheet holds it as a day number, so
                    // the text is parsed back and converted before the comparison.
                    const QDate day = QDate::fromString(shown[r][c], QStringLiteral("yyyy年M月d日"));
                    EXPECT_TRUE(cell.number && cell.dated);
                    EXPECT_EQ(cell.value, QString::number(workbookDay(day.year(), day.month(), day.day())));
                } else {
                    EXPECT_EQ(cell.number, !textColumns.contains(columns[c]));
                    EXPECT_FALSE(cell.dated);
                    EXPECT_EQ(cell.value, shown[r][c]);
                }
            }
        }
    }
}

TEST_P(StatisticsPageTest, TheFileChooserProposesAFileInTheFolderOfTheLastExport)
{
    open();
    const QString reports = dir.filePath(QStringLiteral("报表"));
    ASSERT_TRUE(QDir().mkdir(reports));
    chosenPath = reports + QStringLiteral("/十一月.csv");
    click(page.get(), Page::kExportButton);
    ASSERT_EQ(proposedPaths.size(), 1);
    // The documents folder (or home) at first, never the working folder; here the tests' own.
    EXPECT_EQ(QFileInfo(proposedPaths[0]).fileName(), QStringLiteral("任务统计.csv"));
    EXPECT_NE(QFileInfo(proposedPaths[0]).absolutePath(), QDir::currentPath());

    // An empty path saves nothing, but the proposal has been recorded by then, which is all the
    // second export is needed for.
    chosenPath.clear();
    click(page.get(), Page::kExportButton);
    ASSERT_EQ(proposedPaths.size(), 2);
    // Only the folder is remembered: the name goes back to the default and is not the 十一月.csv
    // chosen before.
    EXPECT_EQ(proposedPaths[1], reports + QStringLiteral("/任务统计.csv"));
}

TEST_P(StatisticsPageTest, AnExportThatCannotBeWrittenSaysSoAndAChooserLeftEmptySavesNothing)
{
    open();
    // An ordinary file is used as if it were a folder. Nothing can be created beneath it, whatever
    // rights the test runs with.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    chosenPath = plain.fileName() + QStringLiteral("/任务统计.csv");

    click(page.get(), Page::kExportButton);

    ASSERT_EQ(prompter.shown().size(), 1);
    // Only the fixed beginning is compared, as the reason after it depends on the system.
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("导出失败!\r\n错误信息:")))
        << prompter.shown()[0].toStdString();
    EXPECT_FALSE(QFile::exists(chosenPath));

    prompter.clear();
    chosenPath.clear();
    click(page.get(), Page::kExportButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

QUORVANE_ON_SQLITE(StatisticsPageTest);

} // namespace
