/*
 * Drives the buyer page through its own controls, from a fresh fixture for each test to what the
 * operator would see and what the store then holds. SetUp stores two accounts and four buyers and
 * sizes the main window; open() then loads that into the page's data object and builds the page on
 * it, so anything a test stores before open() is part of the loaded state and anything after it
 * must reach the page as a change. Tests compare separate witnesses: the list's cells, the four
 * filter counts, the messages caught by the prompter, and rows read straight from the store.
 * Counts depend on the filter entry chosen at that moment, and that choice stays until a test
 * changes it. The import and export tests replace the file choosers with functions and work the
 * import dialog from a callback that runs inside the button click.
 */
#include "buyers/AddressImport.h"
#include "buyers/BuyerEntry.h"
#include "buyers/BuyerForm.h"
#include "buyers/BuyerImportDialog.h"
#include "buyers/CYuLanYuMiao.h"
#include "buyers/SheetFile.h"
#include "platform/AdminContact.h"
#include "store/BuyerCodes.h"
#include "tests/buyers/BuyerFixture.h"
#include "tests/buyers/SheetWorkbook.h"
#include "tests/support/DeletedBehindTheRules.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/ModelCheck.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

using Page = CYuLanYuMiao;
using Form = BuyerForm;

// The question comes before the refusal: deleting a buyer with tasks is expected to show this text
// and then kHasTasks, in that order, so tests compare the two as one list.
const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");
const QString kHasTasks = QStringLiteral("该鱼苗下有任务,需要先删除任务在删除鱼苗");
constexpr int kWidth = 973;
constexpr int kHeight = 618;
// The window width with the panel open, when it started from the default width and nothing kept it
// from growing.
constexpr int kWideWidth = kWidth + Page::kPanelWidth;

// Four buyers, two of them sharing a WeChat number and one without owner:
//   zhangsan  客服A  1心  safety 5  未知
//   lisi      客服B  5心  safety 5  女   wx_shared
//   wangwu    客服A  5心  safety 2  未知 wx_shared
//   zhaoliu   -      5心  safety 5  男
class BuyerPoolPageTest : public BuyerTest {
protected:
    // Rows are stored in the order zhangsan, lisi, wangwu, zhaoliu, and tests rely on it: row 0 to
    // 3 of the list, the same indexes in data.arrYuTang and the same positions in the store's
    // answers. A buyer inserted between them would shift most expectations.
    void SetUp() override
    {
        // The base fixture goes first, since the accounts and buyers below are stored through it.
        BuyerTest::SetUp();
        // As the main window opens at its default size, which is also its smallest.
        forwarding.setMinimumSize(kWidth, kHeight);
        forwarding.resize(kWidth, kHeight);
        // The layout is owned by the window it is given and becomes that window's layout, which
        // open() later fetches with layout() to add the page. Without it that call would return
        // null.
        new QVBoxLayout(&forwarding);
        accountA = addWeiXin(QStringLiteral("客服A"));
        accountB = addWeiXin(QStringLiteral("客服B"));
        // The numbers after the owner are the codes for credit, safety and gender. Credit 1 shows
        // as 1心 and 5 as 5心; gender 0 is 男, 1 is 女 and 2 is 未知.
        zhangsan = addBuyer(buyerOf(QStringLiteral("zhangsan"), accountA, 1, 5, 2));
        CYuTang lisi = buyerOf(QStringLiteral("lisi"), accountB, 5, 5, 1);
        // The shared number is set by hand because buyerOf gives each buyer a number made from its
        // name, such as wx_zhangsan.
        lisi.WeiXin = QStringLiteral("wx_shared");
        addBuyer(lisi);
        CYuTang wangwu = buyerOf(QStringLiteral("wangwu"), accountA, 5, 2, 2);
        wangwu.WeiXin = QStringLiteral("wx_shared");
        addBuyer(wangwu);
        addBuyer(buyerOf(QStringLiteral("zhaoliu"), BuyerCodes::kNoOwner, 5, 5, 0));
    }

    // Loads the account into the page's data object as the background loader does, then
    // makes the page inside the main window and shows it.
    void open()
    {
        // Loading must come before the page is made: the page is built on data, and the tests
        // expect its list, filters and counts to be filled as soon as open() returns.
        load(Receiver::YuLanYuMiao, data);
        page = std::make_unique<Page>(data, &forwarding);
        models.watchLists(*page);
        forwarding.layout()->addWidget(page.get());
        forwarding.attach(Receiver::YuLanYuMiao, page.get());
        forwarding.show();
        // Cleared last, so that a test sees only the texts its own steps bring up.
        prompter.clear();
    }

    // The leading :: is needed, because the parameter named column hides the helper function of
    // the same name.
    QStringList listed(int column) const { return ::column(page.get(), Page::kList, column); }
    // Asks the store and not the page, so that comparing it with listed(0) tells a change that was
    // only shown from one that was also stored.
    QStringList stored() { return storedBuyers(QStringLiteral("WangWang")); }
    QString text(int id) const { return control<QLabel>(page.get(), id)->text(); }
    // The credit, WeChat, gender and safety counts, in that order.
    QStringList counts() const
    {
        return {text(Page::kCreditCount), text(Page::kWeiXinCount), text(Page::kGenderCount), text(Page::kSafetyCount)};
    }
    // Choosing the entry is a lasting side effect: the filter stays on it, and a later counts() or
    // text() reads the count for that entry. Tests that want the counts of the first entries
    // therefore call counts() before this.
    QString countOf(int filter, const QString& entry, int count) const
    {
        choose(page.get(), filter, entry);
        return text(count);
    }
    // The form's fields lie inside the page, so the same lookup from the page finds both the
    // page's controls and the panel's.
    QLineEdit* field(int id) const { return control<QLineEdit>(page.get(), id); }
    QString chosen(int comboId) const { return control<QComboBox>(page.get(), comboId)->currentText(); }
    // isVisible() is true only when the parents are shown as well, so this relies on open() having
    // shown the main window.
    bool panelShown() const { return page->findChild<BuyerForm*>()->isVisible(); }
    void fillPanel(const QString& wangwang, const QString& weixin) const
    {
        type(page.get(), Form::kWangWangEdit, wangwang);
        type(page.get(), Form::kWeiXinEdit, weixin);
    }
    QTableView* list() const { return control<QTableView>(page.get(), Page::kList); }
    // Selects the row, then clicks. The answer has to be scripted before the click, because the
    // question is asked and answered while the click is being handled.
    void deleteRow(int row, bool yes)
    {
        selectRow(page.get(), Page::kList, row);
        prompter.scriptAnswer(yes);
        click(page.get(), Page::kDeleteButton);
    }

    qint32 accountA = 0, accountB = 0, zhangsan = 0;
    // The page works on this object, and store operations made through CShuJuKu show up in it too.
    // Tests use it both to pick the record to change and to check the result afterwards. It is
    // declared before the page so that it outlives it.
    YuLanYuMiaoPageData data;
    ForwardingMainWindow forwarding;
    // Members are destroyed in reverse order, so the page goes before the window that is its Qt
    // parent and takes itself off the parent's list of children. Declared the other way round, the
    // window would delete the page first and this pointer would delete it again.
    std::unique_ptr<Page> page;
    ModelChecks models;
};

TEST_P(BuyerPoolPageTest, TheListShowsEveryBuyerWithItsOwnerAndPersonalDetailsAndTheCountsOfTheFirstFilters)
{
    open();
    const QStringList titles = {QStringLiteral("旺旺"),    QStringLiteral("微信"),     QStringLiteral("安全等级"),
                                QStringLiteral("信誉"),    QStringLiteral("归属微信"), QStringLiteral("个人信息"),
                                QStringLiteral("备注信息")};
    // Lower bounds only, since a column may be wider than it was given: the personal information
    // column grows with the window.
    const int widths[] = {100, 100, 60, 60, 70, 200, 100};
    ASSERT_EQ(list()->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(list()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_GE(list()->columnWidth(c), widths[c]) << c;
    }
    EXPECT_EQ(listed(0), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("lisi"), QStringLiteral("wangwu"),
                                      QStringLiteral("zhaoliu")}));
    // Collects row 0 across all seven columns. The personal details are one cell made of name,
    // phone and address, parted by commas, with the address parts parted by spaces.
    QStringList first;
    for (int c = 0; c < titles.size(); ++c)
        first << listed(c).first();
    EXPECT_EQ(first, (QStringList{QStringLiteral("zhangsan"), QStringLiteral("wx_zhangsan"), QStringLiteral("5"),
                                  QStringLiteral("1心"), QStringLiteral("客服A"),
                                  QStringLiteral("张三,13800138000,广东省 深圳市 南山区 科技园科苑路 15 号"),
                                  QStringLiteral("老客户")}));
    // zhaoliu has no owner, so the last cell is empty and not a placeholder text.
    EXPECT_EQ(listed(4),
              (QStringList{QStringLiteral("客服A"), QStringLiteral("客服B"), QStringLiteral("客服A"), QString()}));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("4"));
    EXPECT_EQ(
        (QStringList{chosen(Page::kCreditFilter), chosen(Page::kWeiXinFilter), chosen(Page::kGenderFilter),
                     chosen(Page::kSafetyFilter)}),
        (QStringList{QStringLiteral("5心"), QStringLiteral("客服A"), QStringLiteral("未知"), QStringLiteral("5")}));
    // With the first entries chosen, 5心 counts lisi, wangwu and zhaoliu; 客服A counts zhangsan and
    // wangwu; 未知 counts the same two; safety 5 counts all but wangwu.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")}));
    auto* searchBox = control<QComboBox>(page.get(), Page::kSearchBox);
    type(page.get(), Page::kSearchBox, QStringLiteral("zhang"));
    searchBox->showPopup(); // the entries are made when the list first opens
    searchBox->hidePopup();
    EXPECT_EQ(searchBox->currentText(), QStringLiteral("zhang")); // what was typed stays
    // The entries mix WangWang names and WeChat numbers, sorted and without repeats: four names
    // and four numbers give seven entries, because lisi and wangwu share wx_shared. The text typed
    // before must not filter them.
    EXPECT_EQ(entries(page.get(), Page::kSearchBox),
              (QStringList{QStringLiteral("lisi"), QStringLiteral("wangwu"), QStringLiteral("wx_shared"),
                           QStringLiteral("wx_zhangsan"), QStringLiteral("wx_zhaoliu"), QStringLiteral("zhangsan"),
                           QStringLiteral("zhaoliu")}));

    // The panel starts closed, and the window has not been widened for it.
    EXPECT_EQ(page->panel(), Page::Panel::Hidden);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(forwarding.width(), kWidth);
}

// Covers entries with one buyer and entries with none. The last ones in the credit and safety
// tables matter as much as the common ones: an entry nobody has must show 0, not an empty label or
// the count left from the case before.
TEST_P(BuyerPoolPageTest, EachFilterShowsTheCountOfItsChosenEntry)
{
    open();
    const struct {
        int filter;
        QString entry;
        int count;
        QString shown;
    } cases[] = {
        {Page::kCreditFilter, QStringLiteral("1心"), Page::kCreditCount, QStringLiteral("1")},
        {Page::kCreditFilter, QStringLiteral("0心"), Page::kCreditCount, QStringLiteral("0")},
        {Page::kCreditFilter, QStringLiteral("5皇冠"), Page::kCreditCount, QStringLiteral("0")},
        {Page::kWeiXinFilter, QStringLiteral("客服B"), Page::kWeiXinCount, QStringLiteral("1")},
        {Page::kGenderFilter, QStringLiteral("男"), Page::kGenderCount, QStringLiteral("1")},
        {Page::kGenderFilter, QStringLiteral("女"), Page::kGenderCount, QStringLiteral("1")},
        {Page::kSafetyFilter, QStringLiteral("2"), Page::kSafetyCount, QStringLiteral("1")},
        {Page::kSafetyFilter, QStringLiteral("0"), Page::kSafetyCount, QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(countOf(c.filter, c.entry, c.count), c.shown);
    }
}

// Codes with no entry in their table must neither break the list nor be counted under a
// neighbouring entry. The buyer "odd" is out of range in all four codes; "negative" has a real
// owner but -1 for the rest.
TEST_P(BuyerPoolPageTest, CodesOutsideTheirTablesShowAsWellAsTheyCanAndCountNowhere)
{
    // Stored past the store's rules, as an older client or another tool could.
    storeStraight(buyerOf(QStringLiteral("odd"), 9999, 16, 9, 3));
    addBuyer(buyerOf(QStringLiteral("negative"), accountB, -1, -1, -1));
    open();
    // mid(4) skips the four fixture buyers and leaves the two odd ones. Safety is shown as its
    // plain number even out of range, while credit and owner need a table entry and stay empty
    // without one.
    EXPECT_EQ(listed(2).mid(4), (QStringList{QStringLiteral("9"), QStringLiteral("-1")}));
    EXPECT_EQ(listed(3).mid(4), (QStringList{QString(), QString()}));
    EXPECT_EQ(listed(4).mid(4), (QStringList{QString(), QStringLiteral("客服B")}));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("6"));
    // The same counts as with the four fixture buyers alone, although the total has risen to 6.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3")}));
    // lisi and "negative": its other codes being out of range does not keep a buyer from counting
    // under its valid owner.
    EXPECT_EQ(countOf(Page::kWeiXinFilter, QStringLiteral("客服B"), Page::kWeiXinCount), QStringLiteral("2"));
}

TEST_P(BuyerPoolPageTest, WithoutWeiXinAccountsTheWeiXinCountIsZero)
{
    // Deleted before the page opens, so that it loads buyers whose WeiXinId points to no account.
    // All four owner cells are then empty, not just that of zhaoliu.
    sql(QStringLiteral("DELETE FROM WeiXin"));
    open();
    EXPECT_TRUE(entries(page.get(), Page::kWeiXinFilter).isEmpty());
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("0"));
    EXPECT_EQ(listed(4), QStringList(4, QString()));

    // A first account joins both lists without being chosen in either.
    addWeiXin(QStringLiteral("客服C"));
    // The filter and the panel's owner box are separate lists that follow the same accounts. An
    // index of -1 means nothing is chosen, which Qt would not keep by itself, as a combo box
    // selects the first item added to an empty list.
    for (const int list : {int(Page::kWeiXinFilter), int(Form::kOwnerBox)}) {
        EXPECT_EQ(entries(page.get(), list), QStringList{QStringLiteral("客服C")});
        EXPECT_EQ(control<QComboBox>(page.get(), list)->currentIndex(), -1);
    }
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("0"));
}

// The add button has two meanings, depending on the panel. The first click only opens it with
// default values; with the panel in the Adding state, a click stores what the fields hold and
// empties them for the next buyer.
TEST_P(BuyerPoolPageTest, AddingOpensThePanelOnceAndStoresEachNewBuyerAsTheLastRow)
{
    open();
    click(page.get(), Page::kAddButton);
    EXPECT_EQ(page->panel(), Page::Panel::Adding);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(forwarding.width(), kWideWidth);
    EXPECT_EQ(forwarding.height(), kHeight);
    EXPECT_EQ(chosen(Form::kCreditBox), QStringLiteral("0心"));
    EXPECT_EQ(chosen(Form::kSafetyBox), QStringLiteral("5"));
    EXPECT_EQ(chosen(Form::kGenderBox), QStringLiteral("未知"));
    EXPECT_EQ(chosen(Form::kOwnerBox), QStringLiteral("客服A"));
    EXPECT_TRUE(field(Form::kWangWangEdit)->isEnabled());
    // The click that opened the panel must not have stored anything.
    EXPECT_EQ(stored().size(), 4);

    fillPanel(QStringLiteral("sunqi"), QStringLiteral("wx_sunqi"));
    choose(page.get(), Form::kOwnerBox, QStringLiteral("客服B"));
    choose(page.get(), Form::kCreditBox, QStringLiteral("2钻"));
    click(page.get(), Page::kAddButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(stored().last(), QStringLiteral("sunqi"));
    EXPECT_EQ(listed(0).last(), QStringLiteral("sunqi"));
    EXPECT_EQ(listed(3).last(), QStringLiteral("2钻"));
    EXPECT_EQ(listed(4).last(), QStringLiteral("客服B"));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("5"));
    EXPECT_EQ(countOf(Page::kCreditFilter, QStringLiteral("2钻"), Page::kCreditCount), QStringLiteral("1"));
    // After storing, the fields are back at their defaults, including the owner and credit that
    // were changed for sunqi. The panel stays open, so the next buyer can be entered without
    // another opening click.
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QString());
    EXPECT_EQ(field(Form::kWeiXinEdit)->text(), QString());
    EXPECT_EQ(chosen(Form::kCreditBox), QStringLiteral("0心"));
    EXPECT_EQ(chosen(Form::kOwnerBox), QStringLiteral("客服A"));
    EXPECT_EQ(page->panel(), Page::Panel::Adding);

    fillPanel(QStringLiteral("zhouba"), QStringLiteral("wx_zhouba"));
    click(page.get(), Page::kAddButton);
    EXPECT_EQ(stored().last(), QStringLiteral("zhouba"));
    // The 2钻 chosen for sunqi must not carry over to the next buyer.
    EXPECT_EQ(listed(3).last(), QStringLiteral("0心"));
    // Storing a second buyer with the panel open must not widen the window a second time.
    EXPECT_EQ(forwarding.width(), kWideWidth);
}

TEST_P(BuyerPoolPageTest, AnIncompleteOrDuplicateBuyerIsNotStoredAndKeepsItsFields)
{
    open();
    click(page.get(), Page::kAddButton);
    // A missing name or number is turned down without a message, a duplicate with one. The last
    // case shows that the check goes across the two fields: wangwu is typed as a WeChat number but
    // is already another buyer's WangWang name.
    const struct {
        QString wangwang;
        QString weixin;
        QStringList shown;
    } cases[] = {
        {QString(), QStringLiteral("wx_new"), {}},
        {QStringLiteral("new"), QString(), {}},
        {QStringLiteral("lisi"), QStringLiteral("wx_new"), {BuyerEntry::kDuplicateMessage}},
        {QStringLiteral("new"), QStringLiteral("wangwu"), {BuyerEntry::kDuplicateMessage}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.wangwang + u'/' + c.weixin).toStdString());
        // The panel stays open from case to case, so the texts of the case before must be cleared
        // first.
        prompter.clear();
        fillPanel(c.wangwang, c.weixin);
        click(page.get(), Page::kAddButton);
        EXPECT_EQ(prompter.shown(), c.shown);
        EXPECT_EQ(field(Form::kWangWangEdit)->text(), c.wangwang);
        EXPECT_EQ(field(Form::kWeiXinEdit)->text(), c.weixin);
        // Still the four fixture buyers, whichever way the entry was turned down.
        EXPECT_EQ(stored().size(), 4);
    }
    // Two buyers may share a WeChat number.
    prompter.clear();
    fillPanel(QStringLiteral("new"), QStringLiteral("wx_shared"));
    click(page.get(), Page::kAddButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(stored().last(), QStringLiteral("new"));
}

TEST_P(BuyerPoolPageTest, AnOverLongTextIsCutWhileTypedAndTheLongestTextIsStoredWhole)
{
    open();
    click(page.get(), Page::kAddButton);
    // The limits are per field, and the last character that fits matters: a text of exactly the
    // longest length is accepted without a message, one character more is not.
    const struct {
        int id;
        int longest;
    } fields[] = {{Form::kWangWangEdit, 49}, {Form::kWeiXinEdit, 29}, {Form::kRemarkEdit, 299}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.id);
        prompter.clear();
        field(f.id)->setText(QString(f.longest, u'x'));
        EXPECT_TRUE(prompter.shown().isEmpty());
        // Typed as the operator would, on top of a full field. The cut takes away the new
        // character and one more: 49 x and one typed character leave 48 x in the WangWang field.
        typeInto(field(f.id), QStringLiteral("字"));
        EXPECT_EQ(field(f.id)->text(), QString(f.longest - 1, u'x'));
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("不要超过字节")});
        // Filled to the limit again, so that the store is tested with the longest texts and not
        // with the shortened ones.
        field(f.id)->setText(QString(f.longest, u'y'));
    }
    prompter.clear();
    click(page.get(), Page::kAddButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    // The three columns are joined into one text per buyer, so a single comparison shows that none
    // of them was shortened on the way into the store.
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang || '|' || WeiXin || '|' || BeiZhu")).last(),
              QString(49, u'y') + u'|' + QString(29, u'y') + u'|' + QString(299, u'y'));
}

TEST_P(BuyerPoolPageTest, ChangingACreditFrom1XinTo2ZuanMovesTheBuyerBetweenTheirCounts)
{
    open();
    // Both counts are read beforehand, ending on 1心. The filter stays there, and this is what the
    // check after the change relies on.
    EXPECT_EQ(countOf(Page::kCreditFilter, QStringLiteral("2钻"), Page::kCreditCount), QStringLiteral("0"));
    EXPECT_EQ(countOf(Page::kCreditFilter, QStringLiteral("1心"), Page::kCreditCount), QStringLiteral("1"));
    doubleClickRow(page.get(), Page::kList, 0);
    ASSERT_EQ(chosen(Form::kCreditBox), QStringLiteral("1心"));
    choose(page.get(), Form::kCreditBox, QStringLiteral("2钻"));
    click(page.get(), Page::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    // 7 is the code of 2钻: 0心 to 5心 take 0 to 5, then 1钻 is 6 and 2钻 is 7.
    EXPECT_EQ(storedBuyers(QStringLiteral("XinYu")).first(), QStringLiteral("7"));
    EXPECT_EQ(listed(0).first(), QStringLiteral("zhangsan"));
    EXPECT_EQ(listed(3).first(), QStringLiteral("2钻"));
    // Read without choosing anything again: the filter still stands on 1心, whose only buyer has
    // just left it, so the label must have been refreshed by the change itself.
    EXPECT_EQ(text(Page::kCreditCount), QStringLiteral("0"));
    EXPECT_EQ(countOf(Page::kCreditFilter, QStringLiteral("2钻"), Page::kCreditCount), QStringLiteral("1"));
    EXPECT_EQ(data.arrYuTang.first().XinYu, 7);
    // The record was changed in place: same position, same id.
    EXPECT_EQ(data.arrYuTang.first().YuTangId, zhangsan);
}

TEST_P(BuyerPoolPageTest, AViewedBuyerShowsItsOwnOwnerSoThatAChangeKeepsIt)
{
    open();
    // Kept as the store gives it, to compare after the change. Index 1 is lisi.
    const QString lisiOwner = storedBuyers(QStringLiteral("WeiXinId"))[1];
    doubleClickRow(page.get(), Page::kList, 1); // lisi, owned by 客服B while the list shows 客服A first
    EXPECT_EQ(chosen(Form::kOwnerBox), QStringLiteral("客服B"));
    // Only the credit is changed. If the owner box had stayed on its first entry, this change
    // would move lisi to 客服A unnoticed.
    choose(page.get(), Form::kCreditBox, QStringLiteral("3心"));
    click(page.get(), Page::kChangeButton);
    EXPECT_EQ(storedBuyers(QStringLiteral("WeiXinId"))[1], lisiOwner);
    doubleClickRow(page.get(), Page::kList, 3); // zhaoliu, who has no owner
    // Empty and not the first account, for the same reason: a change would otherwise give zhaoliu
    // an owner nobody chose.
    EXPECT_TRUE(chosen(Form::kOwnerBox).isEmpty());
}

TEST_P(BuyerPoolPageTest, AChangeNeedsAnOpenPanelBothNamesAnOwnerAndAKnownWangWang)
{
    open();
    // With the panel closed and no row selected there is nothing to change or to open, and the
    // click passes silently.
    click(page.get(), Page::kChangeButton);
    EXPECT_TRUE(prompter.shown().isEmpty());

    click(page.get(), Page::kAddButton);
    // The number is missing, so the click is turned down without a message, as it is when adding.
    fillPanel(QStringLiteral("lisi"), QString());
    click(page.get(), Page::kChangeButton);
    EXPECT_TRUE(prompter.shown().isEmpty());

    // Both fields are filled, but the name matches no buyer. The panel is in the Adding state
    // here, where the name can be typed; for a viewed buyer that field is locked.
    fillPanel(QStringLiteral("nobody"), QStringLiteral("wx_nobody"));
    click(page.get(), Page::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("没有找到该鱼苗")});

    // Runs over a copy, because each deletion also takes the account out of data.arrWeiXin, and a
    // loop over that list itself would be walking a list that changes under it.
    for (const CGuiShuWeiXin& account : WeiXinList(data.arrWeiXin))
        deleteBehindTheRules(account);
    prompter.clear();
    fillPanel(QStringLiteral("lisi"), QStringLiteral("wx_changed"));
    click(page.get(), Page::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请选择归属微信！")});
    // The refused change must not have reached the store.
    EXPECT_EQ(storedBuyers(QStringLiteral("WeiXin"))[1], QStringLiteral("wx_shared"));
}

TEST_P(BuyerPoolPageTest, ABuyerWhoseTaskAnotherClientAddedIsNotDeleted)
{
    open();
    // Stored only after the page has loaded its data, so a guard that looked just at the tasks
    // loaded at opening would let the deletion through.
    storeStraight(task(addShop(QStringLiteral("旗舰店")), zhangsan, 2018, 11, 9));
    deleteRow(0, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, kHasTasks}));
    EXPECT_EQ(listed(0).first(), QStringLiteral("zhangsan"));
    EXPECT_EQ(stored().size(), 4);
}

TEST_P(BuyerPoolPageTest, DeletingAsksFirstAndRefusesABuyerWithTasksOnce)
{
    const qint32 shop = addShop(QStringLiteral("旗舰店"));
    addTask(shop, zhangsan);
    open();
    // Nothing is selected yet, so the page asks for a selection and does not go on to the
    // question.
    click(page.get(), Page::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请选中需要删除的鱼苗")});

    prompter.clear();
    deleteRow(0, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, kHasTasks}));
    EXPECT_EQ(listed(0).first(), QStringLiteral("zhangsan"));

    // Answered with no: the question is the only text, and the buyer stays.
    prompter.clear();
    deleteRow(1, false);
    EXPECT_EQ(prompter.shown(), QStringList{kAsked});
    EXPECT_EQ(stored().size(), 4);

    prompter.clear();
    deleteRow(1, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    const QStringList left = {QStringLiteral("zhangsan"), QStringLiteral("wangwu"), QStringLiteral("zhaoliu")};
    EXPECT_EQ(stored(), left);
    EXPECT_EQ(listed(0), left);
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("3"));
    // lisi is gone from 5心 and from safety 5, which drop from 3 to 2. lisi belonged to neither 客服A
    // nor 未知, so those two stay at 2.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(countOf(Page::kWeiXinFilter, QStringLiteral("客服B"), Page::kWeiXinCount), QStringLiteral("0"));
}

TEST_P(BuyerPoolPageTest, TheTaskGuardFollowsTasksAndShopsChangedAfterOpening)
{
    addShop(QStringLiteral("旗舰店"));
    const qint32 second = addShop(QStringLiteral("专卖店"));
    open();
    // Added after opening and under the second shop, so the guard must see new tasks and look
    // beyond the first shop's.
    addTask(second, zhangsan);
    prompter.clear();
    deleteRow(0, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, kHasTasks}));

    // The second shop's tasks move up with it when the first shop goes.
    CShuJuKu().DeleteDianPu(data.arrDianPu.first());
    // The task lists stand in the same order as the shops. With one shop left, its tasks have
    // moved from index 1 to index 0, and the guard must still find them there.
    ASSERT_EQ(data.arrDianPu.size(), 1);
    prompter.clear();
    deleteRow(0, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, kHasTasks}));

    // Index 0 now holds the second shop's tasks. Once its only task is gone, nothing holds the
    // buyer back any more.
    CShuJuKu().DeleteRenWu(data.arrRenWu[0].first());
    prompter.clear();
    deleteRow(0, true);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_EQ(listed(0).first(), QStringLiteral("lisi"));
}

TEST_P(BuyerPoolPageTest, SearchingSelectsTheFirstRowWithTheExactTextAtTheTopOfTheList)
{
    // Enough rows to make the list scroll, since a short list could not bring a found row to the
    // top. The fillers take rows 4 to 63, which puts filler20 at row 24.
    for (int i = 0; i < 60; ++i)
        addBuyer(buyerOf(QStringLiteral("filler%1").arg(i), accountA, 0, 0, 0));
    open();
    const struct {
        QString text;
        int row;
    } cases[] = {
        {QStringLiteral("wx_shared"), 1},
        {QStringLiteral("wangwu"), 2},
        {QStringLiteral("wx_filler20"), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Back to the top, so that each case has to scroll by itself and does not profit from
        // where the last one ended.
        list()->scrollToTop();
        type(page.get(), Page::kSearchBox, c.text);
        click(page.get(), Page::kSearchButton);
        EXPECT_TRUE(prompter.shown().isEmpty());
        const QModelIndexList selected = list()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().row(), c.row);
        EXPECT_EQ(list()->currentIndex().row(), c.row);
        // rowAt(0) is the row at the upper edge of the visible area, so this checks the scrolling
        // and not just the selection.
        EXPECT_EQ(list()->rowAt(0), c.row);
        EXPECT_EQ(forwarding.focusWidget(), list());
    }
    // One text differs only in case and one is only the start of a number; neither counts as a
    // match.
    for (const QString& missing : {QStringLiteral("ZhangSan"), QStringLiteral("wx_"), QStringLiteral("nobody")}) {
        prompter.clear();
        type(page.get(), Page::kSearchBox, missing);
        click(page.get(), Page::kSearchButton);
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("没有找到")}) << missing.toStdString();
    }
    prompter.clear();
    // An empty search is ignored and does not report that nothing was found.
    type(page.get(), Page::kSearchBox, QString());
    click(page.get(), Page::kSearchButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(BuyerPoolPageTest, ADoubleClickCopiesTheWangWangAndShowsTheBuyerInThePanel)
{
    open();
    doubleClickRow(page.get(), Page::kList, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("lisi"));
    EXPECT_EQ(page->panel(), Page::Panel::Viewing);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(forwarding.width(), kWideWidth);
    // The name is locked while viewing, because a change finds its buyer by the WangWang name.
    EXPECT_FALSE(field(Form::kWangWangEdit)->isEnabled());
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QStringLiteral("lisi"));
    EXPECT_EQ(field(Form::kWeiXinEdit)->text(), QStringLiteral("wx_shared"));
    EXPECT_EQ(field(Form::kNameEdit)->text(), QStringLiteral("张三"));
    EXPECT_EQ(field(Form::kAgeEdit)->text(), QStringLiteral("28"));
    EXPECT_EQ((QStringList{chosen(Form::kCreditBox), chosen(Form::kSafetyBox), chosen(Form::kGenderBox)}),
              (QStringList{QStringLiteral("5心"), QStringLiteral("5"), QStringLiteral("女")}));

    // Viewing another buyer refills the open panel; the window must not be widened again.
    doubleClickRow(page.get(), Page::kList, 2);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("wangwu"));
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QStringLiteral("wangwu"));
    EXPECT_EQ(forwarding.width(), kWideWidth);

    // "添加" empties the panel for a new buyer without storing the one shown.
    click(page.get(), Page::kAddButton);
    EXPECT_EQ(page->panel(), Page::Panel::Adding);
    EXPECT_TRUE(field(Form::kWangWangEdit)->isEnabled());
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QString());
    EXPECT_EQ(chosen(Form::kCreditBox), QStringLiteral("0心"));
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(forwarding.width(), kWideWidth);

    // While a new buyer is being entered, a double click only copies the name. The panel stays in
    // the Adding state, so the entry begun there is not replaced by the row.
    doubleClickRow(page.get(), Page::kList, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("zhangsan"));
    EXPECT_EQ(page->panel(), Page::Panel::Adding);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(BuyerPoolPageTest, XAndAPageSwitchCloseThePanelAndNarrowTheMainWindowByWhatItAdded)
{
    open();
    click(page.get(), Page::kAddButton);
    click(page.get(), Page::kCloseButton);
    EXPECT_EQ(page->panel(), Page::Panel::Hidden);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(forwarding.width(), kWidth);

    doubleClickRow(page.get(), Page::kList, 0);
    ASSERT_EQ(forwarding.width(), kWideWidth);
    // widthAdded() is what the window really gained by opening the panel. Closing takes away
    // exactly this, and the value returns to 0.
    EXPECT_EQ(page->widthAdded(), Page::kPanelWidth);
    page->pageSwitched();
    EXPECT_EQ(page->panel(), Page::Panel::Hidden);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(forwarding.width(), kWidth);
    EXPECT_EQ(page->widthAdded(), 0);

    // A window the operator made larger keeps its size around the panel.
    forwarding.resize(1200, 800);
    click(page.get(), Page::kAddButton);
    EXPECT_EQ(forwarding.size(), QSize(1200 + Page::kPanelWidth, 800));
    page->pageSwitched();
    EXPECT_EQ(forwarding.size(), QSize(1200, 800));

    // Held to a narrow screen by the window manager, the window gained less: closing goes
    // back to the width before, not narrower.
    click(page.get(), Page::kAddButton);
    forwarding.resize(1358, 800);
    // 1358 minus the 1200 before opening is 158, less than the panel's full width. Taking off
    // kPanelWidth on closing would leave the window narrower than the operator had it.
    EXPECT_EQ(page->widthAdded(), 158);
    page->pageSwitched();
    EXPECT_EQ(forwarding.size(), QSize(1200, 800));

    // A maximised window cannot widen: the panel takes its width from the list.
    forwarding.setWindowState(Qt::WindowMaximized);
    const QSize maximised = forwarding.size();
    click(page.get(), Page::kAddButton);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(forwarding.size(), maximised);
    // Nothing was gained, so closing must take nothing away and the maximised size stays.
    EXPECT_EQ(page->widthAdded(), 0);
    click(page.get(), Page::kCloseButton);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(forwarding.size(), maximised);
}

TEST_P(BuyerPoolPageTest, TheListsPersonalInformationTakesTheWidthTheWindowGains)
{
    open();
    // Reads the widths of all columns at the moment it is called, so that one comparison also
    // catches a column other than the personal information that moved.
    const auto widths = [this] {
        QList<int> all;
        for (int c = 0; c < list()->model()->columnCount(); ++c)
            all << list()->columnWidth(c);
        return all;
    };
    const QList<int> atDefault = widths();
    ASSERT_EQ(atDefault.size(), 7);
    EXPECT_EQ(atDefault[5], 200); // as wide as given, at the default size

    forwarding.resize(1400, 800); // as the operator made it
    QList<int> grown = atDefault;
    // Column 5 takes the whole gain: 1400 - 973 is 427, so it goes from 200 to 627 while the other
    // six stay as they were.
    grown[5] += 1400 - kWidth;
    EXPECT_EQ(widths(), grown);
    click(page.get(), Page::kAddButton); // the panel widens the window, the list keeps its width
    ASSERT_EQ(forwarding.width(), 1400 + Page::kPanelWidth);
    EXPECT_EQ(widths(), grown);
    // Narrowed with the panel open, the list and its column give up what the panel needs.
    forwarding.resize(1500, 800);
    // The list has the window's width less the panel's, so the column has 200 plus what that
    // leaves above the default 973.
    EXPECT_EQ(list()->columnWidth(5), 200 + 1500 - Page::kPanelWidth - kWidth);
    click(page.get(), Page::kCloseButton);

    forwarding.resize(kWidth, kHeight);
    // Growing must be fully reversible: back at the default size, the column is at 200 again and
    // does not keep a part of what it gained.
    EXPECT_EQ(widths(), atDefault);
}

TEST_P(BuyerPoolPageTest, ARenamedAccountRewritesItsOwnerCellsAndEveryCountStaysWithItsAccount)
{
    open();
    // The account that is not renamed is chosen on purpose. Rebuilding the entries must not move
    // the choice back to the first one.
    choose(page.get(), Page::kWeiXinFilter, QStringLiteral("客服B"));
    CGuiShuWeiXin renamed = data.arrWeiXin.first();
    renamed.WeiXin = QStringLiteral("客服甲");
    ASSERT_EQ(CShuJuKu().UpdateWeiXin(data.arrWeiXin.first(), renamed), CShuJuKu::kDone);
    EXPECT_EQ(listed(4),
              (QStringList{QStringLiteral("客服甲"), QStringLiteral("客服B"), QStringLiteral("客服甲"), QString()}));
    const QStringList names = {QStringLiteral("客服甲"), QStringLiteral("客服B")};
    EXPECT_EQ(entries(page.get(), Page::kWeiXinFilter), names);
    EXPECT_EQ(entries(page.get(), Form::kOwnerBox), names);
    EXPECT_EQ(chosen(Page::kWeiXinFilter), QStringLiteral("客服B"));
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("1"));
    EXPECT_EQ(countOf(Page::kWeiXinFilter, QStringLiteral("客服甲"), Page::kWeiXinCount), QStringLiteral("2"));
}

TEST_P(BuyerPoolPageTest, AccountsAddedAndDeletedAfterOpeningJoinAndLeaveTheListsWithTheirCounts)
{
    open();
    addWeiXin(QStringLiteral("客服C"));
    const QStringList three = {QStringLiteral("客服A"), QStringLiteral("客服B"), QStringLiteral("客服C")};
    EXPECT_EQ(entries(page.get(), Page::kWeiXinFilter), three);
    EXPECT_EQ(entries(page.get(), Form::kOwnerBox), three);
    // This leaves the filter on 客服C, the third entry, for the deletion that follows.
    EXPECT_EQ(countOf(Page::kWeiXinFilter, QStringLiteral("客服C"), Page::kWeiXinCount), QStringLiteral("0"));

    // Both buyers of this account are still stored, so their rows lose their owner text below
    // while the rows themselves stay.
    deleteBehindTheRules(data.arrWeiXin.first());
    const QStringList two = {QStringLiteral("客服B"), QStringLiteral("客服C")};
    EXPECT_EQ(entries(page.get(), Page::kWeiXinFilter), two);
    EXPECT_EQ(entries(page.get(), Form::kOwnerBox), two);
    // 客服C has moved from index 2 to index 1. The choice must follow the account and not the index,
    // which would now be past the end.
    EXPECT_EQ(chosen(Page::kWeiXinFilter), QStringLiteral("客服C"));
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("0"));
    EXPECT_EQ(listed(4), (QStringList{QString(), QStringLiteral("客服B"), QString(), QString()}));
    EXPECT_EQ(countOf(Page::kWeiXinFilter, QStringLiteral("客服B"), Page::kWeiXinCount), QStringLiteral("1"));

    // The chosen account goes: the first account is chosen in its place.
    choose(page.get(), Page::kWeiXinFilter, QStringLiteral("客服C"));
    CShuJuKu().DeleteWeiXin(data.arrWeiXin.last());
    EXPECT_EQ(chosen(Page::kWeiXinFilter), QStringLiteral("客服B"));
    // The count must follow the replaced choice: 客服B still has lisi, where 客服C had none.
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("1"));
}

TEST_P(BuyerPoolPageTest, BuyersAddedChangedAndDeletedElsewhereShowAtOnce)
{
    open();
    // Fits all four chosen entries, so each count rises by one.
    const qint32 sunqi = addBuyer(buyerOf(QStringLiteral("sunqi"), accountA, 5, 5, 2));
    EXPECT_EQ(listed(0).last(), QStringLiteral("sunqi"));
    EXPECT_EQ(listed(4).last(), QStringLiteral("客服A"));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("5"));
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")}));
    // The search list keeps what the page opened with; the search finds the new buyer.
    EXPECT_FALSE(entries(page.get(), Page::kSearchBox).contains(QStringLiteral("sunqi")));
    type(page.get(), Page::kSearchBox, QStringLiteral("wx_sunqi"));
    click(page.get(), Page::kSearchButton);
    EXPECT_EQ(list()->currentIndex().row(), 4);

    // A changed copy goes in together with the record as it was, which tells the store what to
    // replace.
    CYuTang now = data.arrYuTang[1];
    now.WeiXinId = accountA;
    now.WeiXin = QStringLiteral("wx_lisi");
    ASSERT_EQ(CShuJuKu().UpdateYuTang(data.arrYuTang[1], now), CShuJuKu::kDone);
    EXPECT_EQ(listed(1),
              (QStringList{QStringLiteral("wx_zhangsan"), QStringLiteral("wx_lisi"), QStringLiteral("wx_shared"),
                           QStringLiteral("wx_zhaoliu"), QStringLiteral("wx_sunqi")}));
    EXPECT_EQ(listed(4)[1], QStringLiteral("客服A"));
    // lisi has joined zhangsan, wangwu and sunqi under 客服A.
    EXPECT_EQ(text(Page::kWeiXinCount), QStringLiteral("4"));

    // Index 2 is wangwu, the last buyer who still has wx_shared, since lisi was given wx_lisi
    // above. This is why the search for it finds nothing at the end.
    ASSERT_EQ(CShuJuKu().DeleteYuTang(data.arrYuTang[2]), CShuJuKu::kDone);
    EXPECT_EQ(listed(0), (QStringList{QStringLiteral("zhangsan"), QStringLiteral("lisi"), QStringLiteral("zhaoliu"),
                                      QStringLiteral("sunqi")}));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("4"));
    // wangwu counted under 5心, 客服A and 未知, which each lose one. With safety 2 it was not in the
    // last count, which stays at 4.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4")}));
    type(page.get(), Page::kSearchBox, QStringLiteral("wx_shared"));
    prompter.clear();
    click(page.get(), Page::kSearchButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("没有找到")});
    // The later rows moved up in the data object as well, so sunqi is still its last entry.
    EXPECT_EQ(data.arrYuTang.last().YuTangId, sunqi);
}

TEST_P(BuyerPoolPageTest, AFailedStoreOperationSaysSoAndLeavesTheListAsItWas)
{
    open();
    const QStringList before = listed(0);
    // Opens lisi before the table goes, so that the change below has a filled panel to work from.
    doubleClickRow(page.get(), Page::kList, 1);
    sql(QStringLiteral("DROP TABLE YuTang"));
    // The order matters: the change needs the panel still viewing lisi, and adding switches it to
    // a new buyer.
    const struct {
        const char* action;
        std::function<void()> act;
        QString said;
    } cases[] = {
        {"change", [&] { click(page.get(), Page::kChangeButton); }, QStringLiteral("修改失败")},
        {"delete", [&] { deleteRow(1, true); }, QStringLiteral("删除鱼苗出错请联系管理员") + adminContactSetting()},
        {"add",
         [&] {
             // The panel is viewing lisi, so the first click only empties it for a new buyer; the
             // second one tries to store.
             click(page.get(), Page::kAddButton);
             fillPanel(QStringLiteral("sunqi"), QStringLiteral("wx_sunqi"));
             click(page.get(), Page::kAddButton);
         },
         QStringLiteral("添加失败")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        prompter.clear();
        c.act();
        ASSERT_FALSE(prompter.shown().isEmpty());
        // Only the last text is compared, because deleting asks its question before it can fail.
        EXPECT_EQ(prompter.shown().last(), c.said);
        EXPECT_EQ(listed(0), before);
    }
    // What was typed survives the failure, so the operator can try again without typing it anew.
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QStringLiteral("sunqi"));
}

TEST_P(BuyerPoolPageTest, TheImportButtonSplitsADeliveryLineIntoThePanel)
{
    open();
    click(page.get(), Page::kAddButton);
    // The line mixes full-width commas between its parts with spaces inside the address. The
    // number at the end goes into none of the fields read below.
    type(page.get(), Form::kImportEdit,
         QStringLiteral("李四，15888888888，广东省 广州市 番禺区 岭南大道321号 ，330006"));
    click(page.get(), Page::kImportButton);
    QStringList filled;
    for (int id : {Form::kNameEdit, Form::kPhoneEdit, Form::kProvinceEdit, Form::kCityEdit, Form::kDistrictEdit,
                   Form::kStreetEdit})
        filled << field(id)->text();
    // The street keeps the space that stood before the comma: the parts are not trimmed at the
    // end.
    EXPECT_EQ(filled,
              (QStringList{QStringLiteral("李四"), QStringLiteral("15888888888"), QStringLiteral("广东省"),
                           QStringLiteral("广州市"), QStringLiteral("番禺区"), QStringLiteral("岭南大道321号 ")}));
    EXPECT_TRUE(prompter.shown().isEmpty());

    // Here the address stops after the city. The page reports it, but the parts it could split,
    // such as the name, are filled in all the same.
    type(page.get(), Form::kImportEdit, QStringLiteral("王五,13900000000, 广东省 广州市,510000"));
    click(page.get(), Page::kImportButton);
    EXPECT_EQ(prompter.shown(), QStringList{AddressImport::kPageSplitMessage});
    EXPECT_EQ(field(Form::kNameEdit)->text(), QStringLiteral("王五"));
}

TEST_P(BuyerPoolPageTest, ImportingASheetAddsItsRowsAsOneChangePerBatchAndTellsWhatWasRefused)
{
    addWeiXin(QStringLiteral("微信一"));
    open();
    page->setImportChooser([](QWidget*) { return QStringLiteral(QUORVANE_SHEETS "/buyers.xlsx"); });
    // Set only at the end of the callback. An ASSERT inside a lambda leaves the lambda and not the
    // test, so the check for a value after the click is what stops the test if the callback ended
    // early.
    std::optional<BuyerImport::Outcome> outcome;
    page->setImportDriver([&](BuyerImportDialog& dialog) {
        // The file is read on a thread of its own; the preview comes when it is.
        ASSERT_TRUE(processEventsUntil([&] { return !dialog.reading(); }));
        // The header "信誉" is read as a level; the operator leaves the remark column out.
        EXPECT_EQ(dialog.mapping().value(2), BuyerSheet::Field::XinYu);
        // Column 13 gets no field, which is why the remark of tb_a is expected to be empty in the
        // store.
        dialog.chooseField(13, std::nullopt);
        outcome = dialog.start();
    });
    click(page.get(), Page::kImportSheetButton);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->stored, 4);
    // The four fixture buyers and the four stored from the sheet; the refused and repeated rows
    // add nothing.
    EXPECT_EQ(stored().size(), 8);
    EXPECT_EQ(listed(0).size(), 8);
    EXPECT_EQ(listed(0).value(4), QStringLiteral("tb_a"));
    EXPECT_EQ(text(Page::kTotal), QStringLiteral("8"));
    EXPECT_EQ(sql(QStringLiteral("SELECT BeiZhu FROM YuTang WHERE WangWang = 'tb_a'")), QStringList{QString()});
    // One summary for the whole import, not a message for each row that was turned down.
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("已导入 4 条，重复 2 条，拒绝 4 条")))
        << prompter.shown()[0].toStdString();
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("第4行 未导入：旺旺名不能为空")));
}

// Notes, when a text is shown, how many progress windows exist, shown or hidden; the
// texts go on to the prompter installed before.
class ProgressWitness final : public Prompter {
public:
    // Installing gives back the prompter that was in place. It is not owned here, only kept to
    // pass texts on and to be put back by the destructor.
    ProgressWitness()
        : m_previous(Prompter::install(this))
    {
    }
    ~ProgressWitness() override { Prompter::install(m_previous); }
    // Goes through the other overload with an empty title, so that each text is counted in one
    // place and passed on once.
    void inform(const QString& text) override { inform(QString(), text); }
    void inform(const QString& title, const QString& text) override
    {
        // allWidgets() lists hidden widgets too, so a progress window that was closed but not
        // destroyed is still counted.
        const QWidgetList widgets = QApplication::allWidgets();
        progressWindows << int(std::count_if(widgets.cbegin(), widgets.cend(),
                                             [](QWidget* w) { return qobject_cast<QProgressDialog*>(w); }));
        m_previous->inform(title, text);
    }
    bool confirm(const QString& title, const QString& text) override { return m_previous->confirm(title, text); }

    QList<int> progressWindows;

private:
    Prompter* m_previous;
};

TEST_P(BuyerPoolPageTest, AnImportGivesRowsWithoutAnOwnerTheOneChosenAndLeavesNoProgressWindowBehind)
{
    open();
    page->setImportChooser([](QWidget*) { return QStringLiteral(QUORVANE_SHEETS "/gb18030.csv"); });
    // Created after the fixture's prompter and destroyed at the end of the test body, so the
    // fixture gets its own prompter back before it is torn down.
    ProgressWitness witness;
    bool accepted = false;
    page->setImportDriver([&](BuyerImportDialog& dialog) {
        // The start waits for the file, which is read on a thread of its own.
        QSignalSpy shown(&dialog, &BuyerImportDialog::sheetShown);
        ASSERT_TRUE(shown.wait());
        EXPECT_TRUE(control<QPushButton>(dialog, BuyerImportDialog::kStartButton)->isEnabled());
        EXPECT_EQ(entries(&dialog, BuyerImportDialog::kOwnerChoice),
                  (QStringList{BuyerImportDialog::kNoOwnerEntry, QStringLiteral("客服A"), QStringLiteral("客服B")}));
        // An owner other than the first, so that a choice that was ignored cannot give the same
        // result by chance.
        choose(&dialog, BuyerImportDialog::kOwnerChoice, QStringLiteral("客服B"));
        click(&dialog, BuyerImportDialog::kStartButton);
        accepted = dialog.result() == QDialog::Accepted;
    });
    click(page.get(), Page::kImportSheetButton);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(prompter.shown().value(0).startsWith(QStringLiteral("已导入 2 条，重复 0 条，拒绝 0 条")))
        << prompter.shown().join(u'\n').toStdString();
    // A list with one 0: exactly one text was shown, and at that moment no progress window existed
    // any more.
    EXPECT_EQ(witness.progressWindows, QList<int>{0});
    // Skips the fixture buyers. Each row carries the id of the chosen account, which is compared
    // as a number because WeiXinId is stored and not the name.
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang || '|' || WeiXinId")).mid(4),
              (QStringList{QStringLiteral("tb_gb|%1").arg(accountB), QStringLiteral("tb_gb2|%1").arg(accountB)}));
}

TEST_P(BuyerPoolPageTest, AFileThatCannotBeReadIsNamedAndClosesTheImport)
{
    open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.csv"));
    {
        // The block ends the file's life before the import reads it; the destructor closes the
        // file and so writes out what was still buffered.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The quote opened in the second line is never closed, so the reader runs to the end of
        // the file looking for it. The message must name the line where it began.
        file.write("旺旺名,备注\ntb_1,\"open\n");
    }
    page->setImportChooser([&](QWidget*) { return path; });
    page->setImportDriver([&](BuyerImportDialog& dialog) {
        // The dialog closes by itself when the reading fails, so the spy has to be there before it
        // is opened.
        QSignalSpy finished(&dialog, &QDialog::finished);
        // open() returns at once, unlike exec(), which leaves the waiting to the line below.
        dialog.open();
        ASSERT_TRUE(finished.wait());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    click(page.get(), Page::kImportSheetButton);
    EXPECT_EQ(prompter.shown(),
              QStringList{QStringLiteral("读取表格失败：第2行的引号没有结束（引号内的引号要写两次），未导入")});
    EXPECT_EQ(stored().size(), 4);
}

TEST_P(BuyerPoolPageTest, AChartSheetIsNamedAndAnotherSheetOfTheWorkbookCanBeChosen)
{
    open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart-first.xlsx"));
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // A workbook reduced to what the reader needs: the sheet list names two sheets by relationship
    // id, and the relationships give the type and place of each. The first leads to a chart and
    // the second to a worksheet with a header and one buyer.
    SheetWorkbook::write(
        path,
        {{QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"" +
              rel +
              "\"><sheets><sheet name=\"图表\" sheetId=\"1\" r:id=\"rId1\"/>"
              "<sheet name=\"鱼苗\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" +
              rel +
              "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"" +
              rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {QStringLiteral("xl/chartsheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          SheetWorkbook::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>旺旺名</t></is></c></row>"
                                   "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>tb_sheet2</t></is></c></row>")}});
    page->setImportChooser([&](QWidget*) { return path; });
    page->setImportDriver([&](BuyerImportDialog& dialog) {
        QSignalSpy shown(&dialog, &BuyerImportDialog::sheetShown);
        // The signal also comes for a sheet that cannot be imported. By then the message has been
        // shown, and the start button is off until another sheet is chosen.
        ASSERT_TRUE(shown.wait());
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("读取表格失败：“图表”是图表，不是可以导入的工作表")});
        EXPECT_FALSE(control<QPushButton>(dialog, BuyerImportDialog::kStartButton)->isEnabled());
        choose(&dialog, BuyerImportDialog::kSheetChoice, QStringLiteral("鱼苗"));
        // The newly chosen sheet is read in the background as well, so the start has to wait for a
        // second signal.
        ASSERT_TRUE(shown.wait());
        click(&dialog, BuyerImportDialog::kStartButton);
    });
    click(page.get(), Page::kImportSheetButton);
    // The first row after the four fixture buyers.
    EXPECT_EQ(stored().value(4), QStringLiteral("tb_sheet2"));
}

TEST_P(BuyerPoolPageTest, ChangeOpensTheSelectedBuyerThatADoubleClickWouldOpen)
{
    open();
    // A marker to tell the two ways apart: a double click would copy the name, while opening
    // through the change button must leave the clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    selectRow(page.get(), Page::kList, 3); // zhaoliu, who has no owner
    // With the panel closed and a row selected, this click opens the buyer; with the panel open,
    // the next one stores the change.
    click(page.get(), Page::kChangeButton);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(field(Form::kWangWangEdit)->text(), QStringLiteral("zhaoliu"));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    type(page.get(), Form::kWeiXinEdit, QStringLiteral("wx_zhaoliu"));
    // zhaoliu has no owner and a change is refused without one, so an account has to be chosen
    // here.
    choose(page.get(), Form::kOwnerBox, QStringLiteral("客服B"));
    click(page.get(), Page::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang || '|' || WeiXinId")).value(3),
              QStringLiteral("zhaoliu|%1").arg(accountB));
}

TEST_P(BuyerPoolPageTest, ExportingWritesTheListUnderTheImportsHeaders)
{
    open();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("鱼苗.xlsx"));
    page->setExportChooser([&](QWidget*) { return path; });
    click(page.get(), Page::kExportSheetButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("导出成功：%1").arg(path)});
    const SheetFile::Read read = SheetFile::read(path);
    ASSERT_TRUE(read.ok());
    // The header row and the four buyers.
    ASSERT_EQ(read.rows.size(), 5);
    EXPECT_EQ(read.rows[0].texts(), BuyerSheet::headerRow());
    // The columns follow the import's order and not the list's: credit is at 2 and owner at 3,
    // where the list has safety and credit. Codes are written as their texts, so the sheet holds
    // 5心 and not 5.
    EXPECT_EQ(read.rows[1].value(0), QStringLiteral("zhangsan"));
    EXPECT_EQ(read.rows[1].value(3), QStringLiteral("客服A"));
    EXPECT_EQ(read.rows[2].value(2), QStringLiteral("5心"));
}

// TEST_P only describes the tests. They run once the suite is given its parameters, which happens
// here, so this line has to stay with the suite for any of them to run.
QUORVANE_ON_EVERY_BACKEND(BuyerPoolPageTest);

} // namespace
