/*
 * Drives the assistant page inside a main window as a user would and checks its list, trees, side
 * panels and clipboard. The fixture stores shops, accounts, buyers and tasks; open() then loads
 * them, makes the page and attaches it and its two dialogs to the window. Rows stored before
 * open() arrive with that load, while changes made through the store afterwards have to reach the
 * page as messages. A test that needs further starting data therefore stores it first and calls
 * open() second.
 */
#include "store/BuyerCodes.h"
#include "tasks/CRenWuZhuShou.h"
#include "tasks/DueBuyerModel.h"
#include "tests/buyers/BuyerFixture.h"
#include "tests/support/DeletedBehindTheRules.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/ModelCheck.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

using Page = CRenWuZhuShou;

// The window's width with no side panel open; an open panel makes it 973 + 400 = 1373.
constexpr int kWidth = 973;
constexpr int kHeight = 618;

// Read once, so the days stored and the dates expected are counted from the same day.
const QDate kToday = QDate::currentDate();

// Two shops with one item and its keyword each; four buyers:
//   zhangsan  客服A  未知 credit  safety 5  男   a task in 旗舰店 30 days ago
//   lisi      客服B  1钻          safety 3  女   a task in 旗舰店 5 days ago, one in 专卖店 40 days ago
//   wangwu    客服A  5心          safety 1  未知 no task
//   zhaoliu   -      5皇冠        safety 0  女   a task in 专卖店 today
class AssistantPageTest : public BuyerTest {
protected:
    // Accounts and shops come before the buyers and tasks that carry their ids. Nothing is shown
    // yet: a test calls open() itself, after storing what else it needs.
    void SetUp() override
    {
        BuyerTest::SetUp();
        // As the main window opens at its default size, which is also its smallest.
        forwarding.setMinimumSize(kWidth, kHeight);
        forwarding.resize(kWidth, kHeight);
        new QVBoxLayout(&forwarding);
        accountA = addWeiXin(QStringLiteral("客服A"));
        accountB = addWeiXin(QStringLiteral("客服B"));
        flagship = addShop(QStringLiteral("旗舰店"));
        store = addShop(QStringLiteral("专卖店"));
        EXPECT_EQ(CShuJuKu().AddHuoHao(item(flagship, QStringLiteral("A100"))), CShuJuKu::kDone);
        // Adding returns only a result code, so the new id is read back as the highest one in the
        // table.
        a100 = sql(QStringLiteral("SELECT max(HuoHaoId) FROM HuoHao")).value(0).toInt();
        CGuanJianZi keyword;
        keyword.HuoHaoId = a100;
        keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
        EXPECT_EQ(CShuJuKu().AddGuanJianZi(keyword), CShuJuKu::kDone);
        a100Keyword = sql(QStringLiteral("SELECT max(GuanJianZiId) FROM GuanJianZi")).value(0).toInt();
        // The last three arguments are credit, safety and gender: lisi's 6, 3, 1 stand for 1钻,
        // safety 3 and 女, zhaoliu's 15, 0, 1 for 5皇冠, safety 0 and 女.
        zhangsan = addBuyer(buyerOf(QStringLiteral("zhangsan"), accountA, 0, 5, 0));
        lisi = addBuyer(buyerOf(QStringLiteral("lisi"), accountB, 6, 3, 1));
        wangwu = addBuyer(buyerOf(QStringLiteral("wangwu"), accountA, 5, 1, 2));
        zhaoliu = addBuyer(buyerOf(QStringLiteral("zhaoliu"), BuyerCodes::kNoOwner, 15, 0, 1));
        // The ages lie on both sides of the 20 days the page opens with: 30 and 40 are due again,
        // 5 and 0 are not.
        addTaskDaysAgo(flagship, zhangsan, 30);
        addTaskDaysAgo(flagship, lisi, 5);
        addTaskDaysAgo(store, lisi, 40);
        addTaskDaysAgo(store, zhaoliu, 0);
    }

    // A task of the item A100, whatever the shop.
    CRenWu taskOn(qint32 shop, qint32 buyer, const QDate& day) const
    {
        CRenWu t = task(shop, buyer, day.year(), day.month(), day.day());
        t.HuoHaoId = a100;
        t.GuanJianZiId = a100Keyword;
        return t;
    }
    void addTaskDaysAgo(qint32 shop, qint32 buyer, int days)
    {
        // Goes through the store, so once the page is open this also tests that the page hears of
        // the new task.
        EXPECT_EQ(CShuJuKu().AddRenWu(taskOn(shop, buyer, kToday.addDays(-days))), CShuJuKu::kDone);
    }

    // Loads the account as the background loader does, then makes the page inside the
    // main window, with its own dialogs attached, and shows it.
    void open()
    {
        // The page and each dialog get copies of their own, under the same receiver they are
        // attached as below.
        loadAccountInto({{Receiver::RenWuZhuShou, data.copies()},
                         {Receiver::ZhuShouRenWu, data.renWu.copies()},
                         {Receiver::ZhuShouDuanYu, data.duanYu.copies()}});
        page = std::make_unique<Page>(data, &forwarding);
        // Set up as soon as the page exists, before any message or filter change can alter its
        // lists.
        models.watchLists(*page);
        forwarding.layout()->addWidget(page.get());
        // From here on changes in the store reach the page and its dialogs; without these three
        // calls they would keep showing what was loaded.
        forwarding.attach(Receiver::RenWuZhuShou, page.get());
        forwarding.attach(Receiver::ZhuShouRenWu, page->taskDialog());
        forwarding.attach(Receiver::ZhuShouDuanYu, page->phraseDialog());
        forwarding.setWindowTitle(QStringLiteral("Quorvane"));
        forwarding.show();
        // Drops whatever was prompted so far, so a test sees only the messages its own steps
        // cause.
        prompter.clear();
    }

    // The leading :: is needed because the parameter column hides the helper of the same name.
    QStringList listed(int column = 0) const { return ::column(page.get(), Page::kList, column); }
    QString shownCount() const { return control<QLabel>(page.get(), Page::kCount)->text(); }
    QString chosen(int comboId) const { return control<QComboBox>(page.get(), comboId)->currentText(); }
    QTreeWidget* tree(int id) const { return control<QTreeWidget>(page.get(), id); }
    QTableView* list() const { return control<QTableView>(page.get(), Page::kList); }
    void doubleClickCell(int row, int column) const
    {
        // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and
        // not to the table itself.
        const QPoint at = list()->visualRect(list()->model()->index(row, column)).center();
        // A Qt item view reports a double click only on the index pressed last, so a plain click
        // on the cell goes first.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, at);
    }
    void doubleClickNode(QTreeWidget* t, QTreeWidgetItem* node) const
    {
        // Scrolling also opens collapsed parents, and the node's rectangle is fit for a click only
        // once the node is in view.
        t->scrollToItem(node);
        const QPoint at = t->visualItemRect(node).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    }
    // True only while the main window and everything between it and the control are shown too, so
    // it means nothing before open().
    bool shown(int id) const { return control<QWidget>(page.get(), id)->isVisible(); }
    static QString clipboard() { return QApplication::clipboard()->text(); }

    qint32 accountA = 0, accountB = 0, flagship = 0, store = 0, a100 = 0, a100Keyword = 0;
    qint32 zhangsan = 0, lisi = 0, wangwu = 0, zhaoliu = 0;
    // The order of these members matters, as they are destroyed last to first: the page goes
    // before the window that is its parent, so the window does not delete it a second time, and
    // before the data it was built on.
    RenWuZhuShouPageData data;
    ForwardingMainWindow forwarding;
    std::unique_ptr<Page> page;
    ModelChecks models;
};

// With 旗舰店 and 20 days, zhangsan is due after 30 days, and wangwu and zhaoliu because they have no
// task in that shop; zhaoliu's task of today is in the other one.
TEST_P(AssistantPageTest, OpensOnTheFirstShopWithEveryOtherFilterOpenAndListsTheBuyersDueThere)
{
    open();
    EXPECT_EQ(entries(page.get(), Page::kShopBox),
              (QStringList{QStringLiteral("旗舰店"), QStringLiteral("专卖店"), QStringLiteral("所有店铺")}));
    EXPECT_EQ(entries(page.get(), Page::kOwnerBox),
              (QStringList{QStringLiteral("客服A"), QStringLiteral("客服B"), QStringLiteral("不限制")}));
    EXPECT_EQ(entries(page.get(), Page::kGenderBox), BuyerCodes::genderFilterTexts());
    EXPECT_EQ(entries(page.get(), Page::kSafetyBox), BuyerCodes::safetyTexts());
    EXPECT_EQ(entries(page.get(), Page::kCreditBox), BuyerCodes::creditNames());
    // Safety 0 and credit 0心 are the lowest entries and let every buyer through, those of unknown
    // credit included; owner and gender have 不限制 for that.
    EXPECT_EQ((QStringList{chosen(Page::kShopBox), control<QLineEdit>(page.get(), Page::kIntervalEdit)->text(),
                           chosen(Page::kSafetyBox), chosen(Page::kCreditBox), chosen(Page::kOwnerBox),
                           chosen(Page::kGenderBox)}),
              (QStringList{QStringLiteral("旗舰店"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("0心"),
                           QStringLiteral("不限制"), QStringLiteral("不限制")}));

    const QStringList titles = {QStringLiteral("旺旺"),     QStringLiteral("微信"),    QStringLiteral("安全等级"),
                                QStringLiteral("信誉"),     QStringLiteral("性别"),    QStringLiteral("归属微信"),
                                QStringLiteral("间隔时间"), QStringLiteral("备注信息")};
    const int widths[] = {100, 100, 60, 60, 60, 70, 70, 100};
    ASSERT_EQ(list()->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(list()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // The figures are minimums: a column may be wider, but not narrower.
        EXPECT_GE(list()->columnWidth(c), widths[c]) << c;
    }
    // lisi's task in 旗舰店 is 5 days old.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("wangwu"), QStringLiteral("zhaoliu")}));
    QStringList first;
    for (int c = 0; c < titles.size(); ++c)
        first << listed(c).first();
    // zhangsan's row read cell by cell, in the order of the titles.
    EXPECT_EQ(first, (QStringList{QStringLiteral("zhangsan"), QStringLiteral("wx_zhangsan"), QStringLiteral("5"),
                                  QStringLiteral("未知"), QStringLiteral("男"), QStringLiteral("客服A"),
                                  QStringLiteral("30"), QStringLiteral("老客户")}));
    EXPECT_EQ(listed(3), (QStringList{QStringLiteral("未知"), QStringLiteral("5心"), QStringLiteral("5皇冠")}));
    // The days count from the buyer's newest task in the chosen shop. A buyer without one there
    // shows 暂无, even zhaoliu, who has a task elsewhere.
    EXPECT_EQ(listed(6), (QStringList{QStringLiteral("30"), QStringLiteral("暂无"), QStringLiteral("暂无")}));
    // zhaoliu was stored with kNoOwner, which shows as an empty cell.
    EXPECT_EQ(listed(5), (QStringList{QStringLiteral("客服A"), QStringLiteral("客服A"), QString()}));
    EXPECT_EQ(shownCount(), QStringLiteral("3"));

    QTreeWidget* catalogue = tree(Page::kCatalogueTree);
    ASSERT_EQ(catalogue->topLevelItemCount(), 2);
    EXPECT_TRUE(catalogue->topLevelItem(0)->isExpanded());
    ASSERT_EQ(catalogue->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(catalogue->topLevelItem(0)->child(0)->text(0), QStringLiteral("A100"));
    // Shops start open and items closed, so the keywords stay hidden until an item is expanded.
    EXPECT_FALSE(catalogue->topLevelItem(0)->child(0)->isExpanded());
    EXPECT_EQ(page->sidePanel(), Page::SidePanel::Closed);
    EXPECT_FALSE(shown(Page::kPhraseTree));
    EXPECT_FALSE(shown(Page::kDetailsList));
}

// The steps build on each other: each changes one filter and leaves the others as the steps before
// set them, so their order is part of the expected results.
TEST_P(AssistantPageTest, EveryFilterControlRerunsTheList)
{
    open();
    const QString zs = QStringLiteral("zhangsan"), ls = QStringLiteral("lisi"), ww = QStringLiteral("wangwu"),
                  zl = QStringLiteral("zhaoliu");
    // Some rows pin a boundary. Over all shops lisi's newest task is 5 days old, so 20 leaves lisi
    // out and 5 lets lisi in: the interval itself already counts as due. Safety 3 likewise keeps
    // lisi, whose level is exactly 3. Credit 1钻 drops zhangsan, whose credit is unknown, and 0心
    // brings zhangsan back.
    const struct {
        int control;
        QString entry;
        QStringList expected;
    } steps[] = {
        {Page::kShopBox, QStringLiteral("专卖店"), {zs, ls, ww}},
        {Page::kShopBox, QStringLiteral("所有店铺"), {zs, ww}},
        {Page::kIntervalEdit, QStringLiteral("5"), {zs, ls, ww}},
        {Page::kIntervalEdit, QStringLiteral("0"), {zs, ls, ww, zl}},
        {Page::kSafetyBox, QStringLiteral("3"), {zs, ls}},
        {Page::kCreditBox, QStringLiteral("1钻"), {ls}},
        {Page::kCreditBox, QStringLiteral("0心"), {zs, ls}},
        {Page::kOwnerBox, QStringLiteral("客服A"), {zs}},
        {Page::kOwnerBox, QStringLiteral("不限制"), {zs, ls}},
        {Page::kGenderBox, QStringLiteral("女"), {ls}},
        {Page::kSafetyBox, QStringLiteral("0"), {ls, zl}},
        {Page::kGenderBox, QStringLiteral("未知"), {ww}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.entry.toStdString());
        // The interval is a line edit and is typed key by key; the other filters are drop-down
        // lists.
        if (s.control == Page::kIntervalEdit)
            type(page.get(), s.control, s.entry);
        else
            choose(page.get(), s.control, s.entry);
        EXPECT_EQ(listed(), s.expected);
        // The count label has to follow the list at every step, not only at opening.
        EXPECT_EQ(shownCount(), QString::number(s.expected.size()));
    }
    // What is no whole number cannot be typed; the setting stays.
    type(page.get(), Page::kIntervalEdit, QStringLiteral("x"));
    // type() empties the edit before it sends the keys, so a refused letter leaves it empty and
    // not at the former 0.
    EXPECT_EQ(control<QLineEdit>(page.get(), Page::kIntervalEdit)->text(), QString());
    EXPECT_EQ(listed(), QStringList{ww});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

// Both panels share one strip of 400: changing from one to the other keeps the width at 1373, and
// pressing the open panel's own button gives the 400 back.
TEST_P(AssistantPageTest, EachSidePanelWidensTheMainWindowOnceAndAPageSwitchClosesIt)
{
    open();
    const struct {
        int button;
        Page::SidePanel panel;
        int width;
    } steps[] = {
        {Page::kPhrasesButton, Page::SidePanel::Phrases, kWidth + 400},
        {Page::kDetailsButton, Page::SidePanel::Details, kWidth + 400},
        {Page::kDetailsButton, Page::SidePanel::Closed, kWidth},
        {Page::kDetailsButton, Page::SidePanel::Details, kWidth + 400},
        {Page::kPhrasesButton, Page::SidePanel::Phrases, kWidth + 400},
        {Page::kPhrasesButton, Page::SidePanel::Closed, kWidth},
    };
    for (const auto& s : steps) {
        click(page.get(), s.button);
        EXPECT_EQ(page->sidePanel(), s.panel);
        EXPECT_EQ(forwarding.width(), s.width);
        EXPECT_EQ(forwarding.height(), kHeight);
        // The phrase tree and its two buttons appear and vanish together, and never beside the
        // details.
        const bool phrases = s.panel == Page::SidePanel::Phrases;
        EXPECT_EQ(shown(Page::kPhraseTree), phrases);
        EXPECT_EQ(shown(Page::kAddPhraseButton), phrases);
        EXPECT_EQ(shown(Page::kDeletePhraseButton), phrases);
        EXPECT_EQ(shown(Page::kDetailsList), s.panel == Page::SidePanel::Details);
    }
    click(page.get(), Page::kDetailsButton);
    // What the page has widened the window by, and so what it has to take back when the panel
    // closes.
    EXPECT_EQ(page->widthAdded(), 400);
    page->pageSwitched();
    EXPECT_EQ(page->sidePanel(), Page::SidePanel::Closed);
    EXPECT_FALSE(shown(Page::kDetailsList));
    EXPECT_EQ(forwarding.width(), kWidth);
    EXPECT_EQ(page->widthAdded(), 0);
    // Opened once more to show that a page switch leaves the buttons working and that the width is
    // added afresh.
    click(page.get(), Page::kPhrasesButton);
    EXPECT_EQ(forwarding.width(), kWidth + 400);
    // Closes the panel again, so the maximised part starts with none open and no width added.
    page->pageSwitched();

    // Maximised, the panel takes its width from the lists.
    forwarding.setWindowState(Qt::WindowMaximized);
    // Taken after maximising, as the size that opening and closing a panel must both leave alone.
    const QSize maximised = forwarding.size();
    click(page.get(), Page::kDetailsButton);
    EXPECT_TRUE(shown(Page::kDetailsList));
    EXPECT_EQ(forwarding.size(), maximised);
    click(page.get(), Page::kDetailsButton);
    EXPECT_EQ(forwarding.size(), maximised);
}

// A main window as wide as its screen holds cannot widen: the details take their width from
// the list and show whole, inside the window and on the screen.
TEST_P(AssistantPageTest, InAWindowAsWideAsTheScreenTheDetailsTakeTheirWidthFromTheList)
{
    open();
    // The widest the contents can be with the window's frame still on the screen: with 1920
    // available and a frame taking 8, that is 1912.
    const int widest = forwarding.screen()->availableGeometry().width() -
                       (forwarding.frameGeometry().width() - forwarding.width());
    forwarding.resize(widest, kHeight);
    ASSERT_TRUE(processEventsUntil([&] { return page->width() <= widest; }));
    const int listBefore = list()->width();
    click(page.get(), Page::kDetailsButton);
    EXPECT_EQ(forwarding.width(), widest);
    // Nothing was added, so closing the panel must take nothing away either; the last line of the
    // test checks that.
    EXPECT_EQ(page->widthAdded(), 0);
    const QWidget* details = control<QWidget>(page.get(), Page::kDetailsList);
    // The layout moves the widths only as events are handled, so the list is waited for and not
    // measured at once.
    EXPECT_TRUE(processEventsUntil([&] { return list()->width() <= listBefore - Page::kPanelWidth; }));
    // The panel's place in window coordinates, so that it can be compared with the window's own
    // rectangle and the list's right edge.
    const QRect shown(details->mapTo(&forwarding, QPoint(0, 0)), details->size());
    EXPECT_TRUE(details->isVisible());
    EXPECT_TRUE(forwarding.rect().contains(shown));
    // The panel starts to the right of the list's edge: it stands beside the list and does not
    // cover it.
    EXPECT_GT(shown.left(), list()->mapTo(&forwarding, QPoint(list()->width(), 0)).x());
    click(page.get(), Page::kDetailsButton);
    // Had the page taken back 400 it never added, the window would now be narrower than before the
    // panel was opened.
    EXPECT_EQ(forwarding.width(), widest);
}

// The group and its phrase are stored before open(), so they come with the first load.
TEST_P(AssistantPageTest, DoubleClicksCopyNamesKeywordsAndPhrasesButNotOtherCells)
{
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("问候")), CShuJuKu::kDone);
    CDuanYu phrase;
    phrase.FenZuId = sql(QStringLiteral("SELECT max(FenZuId) FROM FenZu")).value(0).toInt();
    // Longer than the 500 characters a double click copies, to show the cut at the end of the
    // test.
    phrase.DuanYu = QString(799, QChar(u'好'));
    EXPECT_EQ(CShuJuKu().AddDuanYu(phrase), CShuJuKu::kDone);
    open();
    // A known text, so that a double click that copies nothing can be told from one that copies
    // something.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    doubleClickCell(0, DueBuyerModel::kSafety);
    EXPECT_EQ(clipboard(), QStringLiteral("before"));
    // Row 1 is wangwu: lisi is not due in 旗舰店 and has no row.
    doubleClickCell(1, DueBuyerModel::kWangWang);
    EXPECT_EQ(clipboard(), QStringLiteral("wangwu"));
    doubleClickCell(0, DueBuyerModel::kWeiXin);
    EXPECT_EQ(clipboard(), QStringLiteral("wx_zhangsan"));

    QTreeWidget* catalogue = tree(Page::kCatalogueTree);
    QTreeWidgetItem* item = catalogue->topLevelItem(0)->child(0);
    item->setExpanded(true);
    // Under a shop come its items, and under an item its keywords; this is the item's only
    // keyword.
    doubleClickNode(catalogue, item->child(0));
    EXPECT_EQ(clipboard(), QStringLiteral("连衣裙 夏"));
    // A shop's name is copied as well, unlike a phrase group's below.
    doubleClickNode(catalogue, catalogue->topLevelItem(1));
    EXPECT_EQ(clipboard(), QStringLiteral("专卖店"));

    click(page.get(), Page::kPhrasesButton);
    QTreeWidget* phrases = tree(Page::kPhraseTree);
    ASSERT_EQ(phrases->topLevelItemCount(), 1);
    doubleClickNode(phrases, phrases->topLevelItem(0));
    EXPECT_EQ(clipboard(), QStringLiteral("专卖店")); // a group copies nothing
    doubleClickNode(phrases, phrases->topLevelItem(0)->child(0));
    // Of the 799 characters stored, 500 reach the clipboard, and no message tells of the cut.
    EXPECT_EQ(clipboard(), QString(500, QChar(u'好')));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(AssistantPageTest, ThePhraseTreeGroupsPhrasesAndDeletingOneAsksNothing)
{
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("问候")), CShuJuKu::kDone);
    // Read before the second group is added; afterwards the highest id would be that of 催单.
    const qint32 greeting = sql(QStringLiteral("SELECT max(FenZuId) FROM FenZu")).value(0).toInt();
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("催单")), CShuJuKu::kDone);
    // The phrases of 问候 are stored with one of no group between them, so the tree has to sort them
    // by group and keep their order within it.
    for (const auto& [group, text] :
         {std::pair{greeting, QStringLiteral("您好")}, std::pair{-1, QStringLiteral("在吗")},
          std::pair{greeting, QStringLiteral("亲")}}) {
        CDuanYu phrase;
        phrase.FenZuId = group;
        phrase.DuanYu = text;
        // A phrase without group is left by older clients; the store no longer makes one.
        if (group == -1)
            storeStraight(phrase);
        else
            EXPECT_EQ(CShuJuKu().AddDuanYu(phrase), CShuJuKu::kDone);
    }
    open();
    click(page.get(), Page::kPhrasesButton);
    QTreeWidget* phrases = tree(Page::kPhraseTree);
    // Reads the tree anew at every call, one text per group such as 问候:您好,亲; a group without
    // phrases ends at its colon. It also checks that every group is open.
    auto shape = [&] {
        QStringList nodes;
        for (int i = 0; i < phrases->topLevelItemCount(); ++i) {
            QTreeWidgetItem* group = phrases->topLevelItem(i);
            EXPECT_TRUE(group->isExpanded());
            QStringList children;
            for (int c = 0; c < group->childCount(); ++c)
                children << group->child(c)->text(0);
            nodes << group->text(0) + u':' + children.join(u',');
        }
        return nodes;
    };
    // Groups stand in the order they were added, an empty one included, and phrases without a
    // group come last under 未分组.
    EXPECT_EQ(shape(),
              (QStringList{QStringLiteral("问候:您好,亲"), QStringLiteral("催单:"), QStringLiteral("未分组:在吗")}));

    // With a group selected the button deletes nothing: all three phrases are still stored.
    phrases->setCurrentItem(phrases->topLevelItem(0));
    click(page.get(), Page::kDeletePhraseButton);
    EXPECT_EQ(count(QStringLiteral("DuanYu"), kOwner), 3);
    // The second phrase of 问候, 亲; 您好 must stay.
    phrases->setCurrentItem(phrases->topLevelItem(0)->child(1));
    click(page.get(), Page::kDeletePhraseButton);
    // The only phrase under 未分组, which still is the third node because the deletion before took a
    // phrase and no group.
    phrases->setCurrentItem(phrases->topLevelItem(2)->child(0));
    click(page.get(), Page::kDeletePhraseButton);
    EXPECT_EQ(sql(QStringLiteral("SELECT DuanYu FROM DuanYu WHERE SortId = ?"), {kOwner}),
              QStringList{QStringLiteral("您好")});
    // 未分组 goes with its last phrase, while 催单 stays though empty: it is a stored group, and 未分组 is
    // not.
    EXPECT_EQ(shape(), (QStringList{QStringLiteral("问候:您好"), QStringLiteral("催单:")}));
    EXPECT_TRUE(prompter.shown().isEmpty());

    // The page's own phrase dialog, shown by "添加短语", hears of the same changes.
    click(page.get(), Page::kAddPhraseButton);
    EXPECT_TRUE(page->phraseDialog()->isVisible());
    // One change in the store has to reach two receivers, the dialog's group box and the page's
    // own tree.
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("售后")), CShuJuKu::kDone);
    EXPECT_EQ(entries(page->phraseDialog(), CADDDuanYu::kGroupBox),
              (QStringList{QStringLiteral("问候"), QStringLiteral("催单"), QStringLiteral("售后")}));
    EXPECT_EQ(shape().last(), QStringLiteral("售后:"));
}

TEST_P(AssistantPageTest, HelpShowsItsThreeLines)
{
    open();
    click(page.get(), Page::kHelpButton);
    // One message with line breaks in it, not three; the spaces around the breaks are part of the
    // expected text.
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("界面最左方,双击货号下面的关键字即可自动复制 \n"
                                                           " 列表里面 双击 旺旺名 微信号 即可复制 \n"
                                                           " 快捷短语处 双击需要的快捷短语即可复制")});
}

// Each change is made in the store and not on the page, so list and details can follow only
// through the messages sent on. The steps build on each other, from the tasks stored in SetUp().
TEST_P(AssistantPageTest, TaskChangesRerunTheListAndRefillTheOpenDetailsOfTheSelectedBuyer)
{
    open();
    click(page.get(), Page::kDetailsButton);
    EXPECT_TRUE(column(page.get(), Page::kDetailsList, 0).isEmpty()); // opening fills nothing
    selectRow(page.get(), Page::kList, 0);
    // Selecting the row is what fills the details; zhangsan has one task in 旗舰店.
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 2), QStringList{QStringLiteral("zhangsan")});

    // A task added in the chosen shop is the last row of the details; the buyer is no longer due.
    const QDate today = kToday;
    // zhangsan leaves the list with this task, yet the details must go on showing zhangsan's
    // tasks, now two.
    addTaskDaysAgo(flagship, zhangsan, 0);
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 3),
              (QStringList{kToday.addDays(-30).toString(QStringLiteral("yyyy年M月d日")),
                           today.toString(QStringLiteral("yyyy年M月d日"))}));
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 0), QStringList(2, QStringLiteral("旗舰店")));
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 1), QStringList(2, QStringLiteral("A100")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("wangwu"), QStringLiteral("zhaoliu")}));

    // Moved 25 days back, the task makes the buyer due again with its days.
    const QString newest = sql(QStringLiteral("SELECT max(RenWuId) FROM RenWu")).value(0);
    // An update takes the task as it is stored and as it shall be; both carry the same id and
    // differ only in the day.
    CRenWu old = taskOn(flagship, zhangsan, today);
    old.RenWuId = newest.toInt();
    CRenWu moved = taskOn(flagship, zhangsan, today.addDays(-25));
    moved.RenWuId = old.RenWuId;
    ASSERT_EQ(CShuJuKu().UpdateRenWu(old, moved), CShuJuKu::kDone);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("wangwu"), QStringLiteral("zhaoliu")}));
    // The newer of the two tasks counts: 25 days and not 30, which is still past the 20 asked for.
    EXPECT_EQ(listed(6).first(), QStringLiteral("25"));

    // lisi's recent task goes, the only one in this shop: lisi is due and has no task here.
    const RenWuList& flagshipTasks = data.arrRenWu[0];
    // Copied out of the list, so the task to delete stays whole whatever the deletion does to that
    // list. YuMiaoId holds the buyer's id.
    const CRenWu recent = *std::find_if(flagshipTasks.cbegin(), flagshipTasks.cend(),
                                        [&](const CRenWu& t) { return t.YuMiaoId == lisi; });
    ASSERT_EQ(CShuJuKu().DeleteRenWu(recent), CShuJuKu::kDone);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("lisi"), QStringLiteral("wangwu"),
                                     QStringLiteral("zhaoliu")}));
    // lisi's task of 40 days ago is in 专卖店 and does not count while 旗舰店 is chosen.
    EXPECT_EQ(listed(6)[1], QStringLiteral("暂无"));

    // With "所有店铺" the details show the buyer's tasks in every shop.
    choose(page.get(), Page::kShopBox, QStringLiteral("所有店铺"));
    // Safety 3 leaves zhangsan and lisi, which puts lisi in row 1.
    choose(page.get(), Page::kSafetyBox, QStringLiteral("3"));
    selectRow(page.get(), Page::kList, 1);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("lisi")}));
    // lisi's task in 旗舰店 was deleted above, so the one in 专卖店 is all that is left over both shops.
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 0), QStringList{QStringLiteral("专卖店")});
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 2), QStringList{QStringLiteral("lisi")});
}

// The same refill as after a change in the store, but started from the dialog the page itself
// opens.
TEST_P(AssistantPageTest, ATaskAddedThroughThePagesOwnTaskDialogIsTheLastRowOfTheOpenDetails)
{
    open();
    click(page.get(), Page::kDetailsButton);
    selectRow(page.get(), Page::kList, 0);
    click(page.get(), Page::kAddTaskButton);
    CADDRenWu* dialog = page->taskDialog();
    ASSERT_TRUE(dialog->isVisible());
    // The item belongs to the shop and the keyword to the item, so they are chosen in that order.
    type(dialog, CADDRenWu::kWangWangEdit, QStringLiteral("zhangsan"));
    choose(dialog, CADDRenWu::kShopBox, QStringLiteral("旗舰店"));
    choose(dialog, CADDRenWu::kItemBox, QStringLiteral("A100"));
    choose(dialog, CADDRenWu::kKeywordBox, QStringLiteral("连衣裙 夏"));
    click(dialog, CADDRenWu::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("添加任务成功")});
    // No day was entered: the dialog's own preset is today, which also takes zhangsan off the
    // list.
    EXPECT_EQ(column(page.get(), Page::kDetailsList, 3),
              (QStringList{kToday.addDays(-30).toString(QStringLiteral("yyyy年M月d日")),
                           kToday.toString(QStringLiteral("yyyy年M月d日"))}));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("wangwu"), QStringLiteral("zhaoliu")}));

    // The dialog keeps its copies through the main window like the page.
    addShop(QStringLiteral("新店"));
    // The dialog is attached to the window as a receiver of its own, so it learns of a new shop
    // while it is open.
    EXPECT_TRUE(entries(dialog, CADDRenWu::kShopBox).contains(QStringLiteral("新店")));
}

// One long run in which each part starts from the state the part before left: first a buyer, then
// accounts, shops and an item.
TEST_P(AssistantPageTest, BuyerAccountShopAndCatalogueMessagesKeepTheBoxesListAndTreeCurrent)
{
    open();
    // A new buyer reruns the list at once.
    addBuyer(buyerOf(QStringLiteral("sunqi"), accountB, 3, 4, 0));
    // sunqi has no task and so is due at once; the row goes to the end.
    EXPECT_EQ(listed().last(), QStringLiteral("sunqi"));
    EXPECT_EQ(shownCount(), QStringLiteral("4"));

    // Accounts: a new one before "不限制", a new name in place; the choice stays on its
    // account or on "不限制", and a deleted chosen account gives way to "不限制".
    choose(page.get(), Page::kOwnerBox, QStringLiteral("客服B"));
    const qint32 accountC = addWeiXin(QStringLiteral("客服C"));
    // The new account is put in front of 不限制, and the chosen entry must not move with it.
    EXPECT_EQ(chosen(Page::kOwnerBox), QStringLiteral("客服B"));
    EXPECT_EQ(entries(page.get(), Page::kOwnerBox), (QStringList{QStringLiteral("客服A"), QStringLiteral("客服B"),
                                                                 QStringLiteral("客服C"), QStringLiteral("不限制")}));
    CGuiShuWeiXin b;
    b.WeiXinId = accountB;
    b.WeiXin = QStringLiteral("客服B");
    CGuiShuWeiXin renamed = b;
    renamed.WeiXin = QStringLiteral("客服乙");
    ASSERT_EQ(CShuJuKu().UpdateWeiXin(b, renamed), CShuJuKu::kDone);
    // The choice follows the account's id, so it survives the new name.
    EXPECT_EQ(chosen(Page::kOwnerBox), QStringLiteral("客服乙"));
    // One row is left, sunqi's: lisi belongs to the same account but had a task 5 days ago.
    EXPECT_EQ(listed(5), QStringList{QStringLiteral("客服乙")});
    // Deletes an account although buyers still belong to it, as with 客服A and 客服乙; the page has to
    // cope with such a message.
    auto deleteAccount = [](qint32 id, const QString& name) {
        CGuiShuWeiXin account;
        account.WeiXinId = id;
        account.WeiXin = name;
        deleteBehindTheRules(account);
    };
    deleteAccount(accountA, QStringLiteral("客服A"));
    EXPECT_EQ(chosen(Page::kOwnerBox), QStringLiteral("客服乙"));
    // Deleting an account that is not chosen leaves both the filter and its result alone.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("sunqi")});
    deleteAccount(accountB, QStringLiteral("客服乙"));
    EXPECT_EQ(chosen(Page::kOwnerBox), QStringLiteral("不限制"));
    // The fall back to 不限制 must also rerun the list: the buyers of the other accounts are listed
    // again. lisi stays out because of the task 5 days ago.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("wangwu"), QStringLiteral("zhaoliu"),
                                     QStringLiteral("sunqi")}));
    // Adding and deleting accounts moves 不限制 within the box; it must stay chosen all the same.
    addWeiXin(QStringLiteral("客服D"));
    deleteAccount(accountC, QStringLiteral("客服C"));
    EXPECT_EQ(chosen(Page::kOwnerBox), QStringLiteral("不限制"));
    EXPECT_EQ(entries(page.get(), Page::kOwnerBox), (QStringList{QStringLiteral("客服D"), QStringLiteral("不限制")}));

    // Shops: the box is rebuilt with "所有店铺" chosen; the list waits for the next filter change.
    const QStringList before = listed();
    addShop(QStringLiteral("新店"));
    EXPECT_EQ(entries(page.get(), Page::kShopBox), (QStringList{QStringLiteral("旗舰店"), QStringLiteral("专卖店"),
                                                                QStringLiteral("新店"), QStringLiteral("所有店铺")}));
    EXPECT_EQ(chosen(Page::kShopBox), QStringLiteral("所有店铺"));
    // A rerun over all shops would drop zhaoliu, who has a task of today in 专卖店, so an unchanged
    // list shows that none took place.
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(tree(Page::kCatalogueTree)->topLevelItemCount(), 3);

    CHuoHao added = item(store, QStringLiteral("B200"));
    ASSERT_EQ(CShuJuKu().AddHuoHao(added), CShuJuKu::kDone);
    // Found under the second shop node, the shop the item was added to, without the page being
    // opened again.
    EXPECT_EQ(tree(Page::kCatalogueTree)->topLevelItem(1)->child(0)->text(0), QStringLiteral("B200"));

    CDianPu first;
    first.DianPuId = flagship;
    first.DianPu = QStringLiteral("旗舰店");
    // 旗舰店 still has an item and tasks when it goes; the box and the tree both have to lose it.
    deleteBehindTheRules(first);
    EXPECT_EQ(entries(page.get(), Page::kShopBox),
              (QStringList{QStringLiteral("专卖店"), QStringLiteral("新店"), QStringLiteral("所有店铺")}));
    EXPECT_EQ(tree(Page::kCatalogueTree)->topLevelItem(0)->text(0), QStringLiteral("专卖店"));
    // 专卖店 now holds the first task collection: zhaoliu's task of today leaves it out.
    choose(page.get(), Page::kShopBox, QStringLiteral("专卖店"));
    // lisi is listed here, the task in this shop being 40 days old; the other three have no task
    // in it.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("lisi"), QStringLiteral("wangwu"),
                                     QStringLiteral("sunqi")}));
}

// The tests above take a parameter and run only through this line, which repeats them for every
// storage backend.
QUORVANE_ON_EVERY_BACKEND(AssistantPageTest);

} // namespace
