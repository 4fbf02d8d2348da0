/*
 * Runs two CADDRenWu dialogs, each on its own TaskHolderData, and checks what they show, what the
 * store holds and whether both copies agree. SetUp fills the store; a test may add records of its
 * own and then calls open(), which loads the copies and makes the dialogs, before it touches a
 * control. Changes made in a dialog or directly through CShuJuKu come back as messages that
 * mainWindow hands to both dialogs. Helpers without a window parameter act on the main window's
 * dialog only. prompter collects the texts shown and gives the scripted answers.
 */
#include "store/CShuJuKu.h"
#include "tasks/CADDRenWu.h"
#include "tests/support/BackendTest.h"
#include "tests/support/DeletedBehindTheRules.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/ModelCheck.h"
#include "tests/support/SampleRecords.h"
#include "tests/support/WindowDriver.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

using R = Receiver;
using D = CADDRenWu;

const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");
// Refuses an add as well as a change that would give a buyer a second task for the same keyword
// and day in a shop.
const QString kOncePerDay =
    QStringLiteral("该会员这个一天已经做过一次了,注意！！如果真的需要做2次,可以修改本金*2 佣金*2表示");
const QString kAdded = QStringLiteral("添加任务成功");

// Two shops both sell an "A1" and two items both have the keyword "连衣裙"; the third shop
// sells nothing. The buyer "lili2" comes before "lili", so typing "lili" is no exact match.
// Both task dialogs, the main window's and the task assistant's, are open on their copies.
class TaskDialogTest : public BackendTest {
protected:
    // The owner id that rows() binds to each query; it has to equal g_nSortId while records are
    // stored.
    static constexpr qint32 kOwner = 1;

    void SetUp() override
    {
        database.createSchema();
        database.makeCurrent();
        // Set before the first add, so the records are stored under the owner that newestId() and
        // the other queries ask for.
        g_nSortId = kOwner;
        shopA = addShop(QStringLiteral("旗舰店"));
        shopB = addShop(QStringLiteral("专卖店"));
        shopC = addShop(QStringLiteral("新店"));
        // Each item has a different principal, so the amount in the form tells which item is
        // chosen even where two items are called "A1".
        itemA1 = addItem(shopA, QStringLiteral("A1"), 100);
        itemA2 = addItem(shopA, QStringLiteral("A2"), 200);
        itemB1 = addItem(shopB, QStringLiteral("A1"), 300);
        // Gets no keyword and its id is not kept: it serves the refusal of a task without a
        // keyword.
        addItem(shopB, QStringLiteral("B2"), 50);
        dressA1 = addKeyword(itemA1, QStringLiteral("连衣裙"));
        longA1 = addKeyword(itemA1, QStringLiteral("长裙"));
        dressA2 = addKeyword(itemA2, QStringLiteral("连衣裙"));
        dressB1 = addKeyword(itemB1, QStringLiteral("连衣裙"));
        lili2 = addBuyer(QStringLiteral("lili2"));
        lili = addBuyer(QStringLiteral("lili"));
        wangwu = addBuyer(QStringLiteral("wangwu"));
    }
    // The owner is a global that outlives the fixture, so it is put back for the next test.
    void TearDown() override { g_nSortId = 0; }

    // Loads the account into both dialogs' copies as the loader does, then makes, attaches
    // and shows both dialogs; forgets the messages and texts seen so far.
    void open()
    {
        // Both copies are filled before the dialogs are made, because the dialogs take their first
        // shop, items and keywords from them.
        loadAccountInto({{R::ADDRenWu, mainData.copies()}, {R::ZhuShouRenWu, assistantData.copies()}});
        mainDialog = std::make_unique<CADDRenWu>(mainData, &mainWindow);
        assistantDialog = std::make_unique<CADDRenWu>(assistantData, &mainWindow);
        models.watchLists(*mainDialog);
        models.watchLists(*assistantDialog);
        mainWindow.attach(R::ADDRenWu, mainDialog.get());
        mainWindow.attach(R::ZhuShouRenWu, assistantDialog.get());
        // A widget counts as visible only when its window is shown. Without these calls
        // suggestionsShown() and coveredShown() would be false whatever the dialogs do.
        mainDialog->show();
        assistantDialog->show();
        // The logs count from here, so a test sees only the messages that its own steps cause.
        mainWindow.clearLogs();
        prompter.clear();
    }

    qint32 addShop(const QString& name)
    {
        stored(CShuJuKu().AddDianPu(name));
        return newestId(QStringLiteral("DianPu"));
    }
    // Replaces the sample's principal, so that tests can tell items apart by it.
    qint32 addItem(qint32 shop, const QString& number, int principal)
    {
        CHuoHao item = Sample::item(shop, number);
        item.BenJin = principal;
        stored(CShuJuKu().AddHuoHao(item));
        return newestId(QStringLiteral("HuoHao"));
    }
    qint32 addKeyword(qint32 item, const QString& text)
    {
        CGuanJianZi keyword;
        keyword.HuoHaoId = item;
        keyword.GuanJianZi = text;
        stored(CShuJuKu().AddGuanJianZi(keyword));
        return newestId(QStringLiteral("GuanJianZi"));
    }
    qint32 addBuyer(const QString& wangWang)
    {
        stored(CShuJuKu().AddYuTang(Sample::buyer(wangWang)));
        return newestId(QStringLiteral("YuTang"));
    }
    qint32 addTask(qint32 shop, qint32 item, qint32 keyword, qint32 buyer, const QDate& day)
    {
        return addTask(shop, item, keyword, buyer, day.year(), day.month(), day.day());
    }
    // Takes the day as plain numbers because the store does too, which allows a day no QDate can
    // hold, such as 30 February.
    qint32 addTask(qint32 shop, qint32 item, qint32 keyword, qint32 buyer, int year, int month, int day)
    {
        CRenWu task = Sample::task(shop, buyer, year, month, day);
        task.HuoHaoId = item;
        task.GuanJianZiId = keyword;
        stored(CShuJuKu().AddRenWu(task));
        return newestId(QStringLiteral("RenWu"));
    }
    // Records a failed store call without ending the test, so the helpers can still return an id.
    static void stored(int result) { EXPECT_EQ(result, CShuJuKu::kDone); }

    // Each row of a query with one parameter, the owner, its columns joined by spaces.
    QStringList rows(const QString& select) const
    {
        // Declared before the query so that it is destroyed after it; the query runs on its
        // connection.
        CShuJuKu db;
        QSqlQuery query(db.connection().database());
        // The select must contain exactly one placeholder, since only the owner is bound. A NULL
        // column becomes an empty string.
        query.prepare(select);
        query.addBindValue(kOwner);
        EXPECT_TRUE(query.exec()) << select.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList values;
        while (query.next()) {
            QStringList columns;
            for (int c = 0; c < query.record().count(); ++c)
                columns << query.value(c).toString();
            values << columns.join(u' ');
        }
        return values;
    }
    qint32 newestId(const QString& table) const
    {
        // A table name cannot be bound as a parameter, so it is put into the text, where both
        // places of %1 are replaced. In a table without rows max() is NULL, which ends as id 0.
        return rows(QStringLiteral("SELECT max(%1Id) FROM %1 WHERE SortId = ?").arg(table)).value(0).toInt();
    }
    // Every stored task: shop, item, keyword, buyer, type, principal, commission and day.
    QStringList storedTasks() const
    {
        // Ordered by task number, so the last entry is the task added last. taskRow() must list
        // its values in this same order of columns.
        return rows(QStringLiteral("SELECT DianPuId, HuoHaoId, GuanJianZiId, YuMiaoId, LeiXing, BenJin, YongJin, Nian, "
                                   "Yue, Ri FROM RenWu WHERE SortId = ? ORDER BY RenWuId"));
    }
    // Builds the text storedTasks() gives for one task. The type is the position in the type box:
    // 0 其他, 1 购买, 2 浏览收藏.
    static QString taskRow(qint32 shop, qint32 item, qint32 keyword, qint32 buyer, int type, int principal,
                           int commission, const QDate& day)
    {
        return QStringList{QString::number(shop),       QString::number(item),       QString::number(keyword),
                           QString::number(buyer),      QString::number(type),       QString::number(principal),
                           QString::number(commission), QString::number(day.year()), QString::number(day.month()),
                           QString::number(day.day())}
            .join(u' ');
    }

    QWidget* dialog() const { return mainDialog.get(); }
    QString text(int id) const { return control<QLineEdit>(dialog(), id)->text(); }
    QDateEdit* dayEdit() const { return control<QDateEdit>(dialog(), D::kDayEdit); }
    bool suggestionsShown(const QWidget* window) const
    {
        // Meaningful only after open() has shown the window.
        return control<QTableView>(window, D::kSuggestionList)->isVisible();
    }
    // Whether the four controls the suggestions lie over are shown.
    bool coveredShown(const QWidget* window) const
    {
        return control<QWidget>(window, D::kItemBox)->isVisible() &&
               control<QWidget>(window, D::kKeywordBox)->isVisible() &&
               control<QWidget>(window, D::kPrincipalEdit)->isVisible() &&
               control<QWidget>(window, D::kCommissionEdit)->isVisible();
    }
    QStringList suggested(const QWidget* window, int column = 0) const
    {
        // The leading colons are needed, as the parameter column hides the function of the same
        // name.
        return ::column(window, D::kSuggestionList, column);
    }
    QStringList listed(int column = 0) const { return ::column(dialog(), D::kTaskList, column); }
    QString chosen(int comboId) const { return control<QComboBox>(dialog(), comboId)->currentText(); }

    // Types a buyer's WangWang; when it is no exact match, picks it from the suggestions.
    void enterBuyer(const QString& wangWang)
    {
        type(dialog(), D::kWangWangEdit, wangWang);
        // An exact match such as "wangwu" settles the buyer and leaves no list. Typing "lili"
        // leaves lili2 and lili, so row 1 is double-clicked.
        if (suggestionsShown(dialog()))
            doubleClickRow(dialog(), D::kSuggestionList, int(suggested(dialog()).indexOf(wangWang)));
    }
    // Chooses shop, item and keyword, in that order.
    void chooseTask(const QString& shop, const QString& item, const QString& keyword)
    {
        // The order matters: a new shop refills the item box, and a new item refills the keyword
        // box and puts its principal in the form. A keyword or principal set earlier would be
        // lost.
        choose(dialog(), D::kShopBox, shop);
        choose(dialog(), D::kItemBox, item);
        choose(dialog(), D::kKeywordBox, keyword);
    }
    void doubleClickBesideRows(int listId) const
    {
        auto* view = control<QTableView>(dialog(), listId);
        // Five pixels above the lower edge of the list, which lies beneath the last row as long as
        // the list is short.
        const QPoint below(10, view->viewport()->height() - 5);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    }

    // Both dialogs stand below the main window and the copies they were made with, so they are
    // destroyed first. models follows them and goes even earlier.
    ForwardingMainWindow mainWindow;
    TaskHolderData mainData;
    TaskHolderData assistantData;
    std::unique_ptr<CADDRenWu> mainDialog;
    std::unique_ptr<CADDRenWu> assistantDialog;
    ModelChecks models;
    // The shops are stored in this order, so their tasks are at index 0, 1 and 2 of arrRenWu.
    qint32 shopA = 0, shopB = 0, shopC = 0;
    qint32 itemA1 = 0, itemA2 = 0, itemB1 = 0;
    qint32 dressA1 = 0, longA1 = 0, dressA2 = 0, dressB1 = 0;
    qint32 lili2 = 0, lili = 0, wangwu = 0;
};

TEST_P(TaskDialogTest, TheDialogOpensOnTheFirstShopAndItsFirstItem)
{
    open();
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("添加任务"));
    EXPECT_EQ(entries(dialog(), D::kShopBox),
              (QStringList{QStringLiteral("旗舰店"), QStringLiteral("专卖店"), QStringLiteral("新店")}));
    EXPECT_EQ(entries(dialog(), D::kItemBox), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), (QStringList{QStringLiteral("连衣裙"), QStringLiteral("长裙")}));
    EXPECT_EQ(entries(dialog(), D::kTypeBox),
              (QStringList{QStringLiteral("其他"), QStringLiteral("购买"), QStringLiteral("浏览收藏")}));
    // The dialog starts on the second entry, which is stored as type 1.
    EXPECT_EQ(chosen(D::kTypeBox), QStringLiteral("购买"));
    // The principal of 旗舰店's A1, taken over without a choice by the operator.
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("100"));
    EXPECT_EQ(dayEdit()->date(), QDate::currentDate());
    EXPECT_TRUE(control<QLineEdit>(dialog(), D::kWeiXinEdit)->isReadOnly());
    EXPECT_FALSE(suggestionsShown(dialog()));
    EXPECT_TRUE(coveredShown(dialog()));
    const auto* tasks = control<QTableView>(dialog(), D::kTaskList);
    QStringList headings;
    for (int c = 0; c < tasks->model()->columnCount(); ++c)
        headings << tasks->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{QStringLiteral("任务编号"), QStringLiteral("旺旺"), QStringLiteral("微信"),
                                     QStringLiteral("店铺"), QStringLiteral("货号"), QStringLiteral("关键字"),
                                     QStringLiteral("任务时间")}));
}

TEST_P(TaskDialogTest, TheSuggestionsFollowTheTypingAndGiveWayToTheFourControls)
{
    open();
    // A text is looked for inside both the WangWang and the WeChat number, with regard to case:
    // "wx_" finds all three buyers, "Wang" none. The list also stays hidden when the text is
    // exactly one buyer's name or number and no other contains it.
    const struct {
        QString typed;
        QStringList suggested; // empty: the list is hidden
    } cases[] = {
        {QStringLiteral("li"), {QStringLiteral("lili2"), QStringLiteral("lili")}},
        // lili2 contains "lili" before lili has it whole.
        {QStringLiteral("lili"), {QStringLiteral("lili2"), QStringLiteral("lili")}},
        {QStringLiteral("wx_"), {QStringLiteral("lili2"), QStringLiteral("lili"), QStringLiteral("wangwu")}},
        {QStringLiteral("wangwu"), {}},
        {QStringLiteral("wx_wangwu"), {}},
        {QStringLiteral("Wang"), {}},
        {QStringLiteral("zhao"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        type(dialog(), D::kWangWangEdit, c.typed);
        EXPECT_EQ(suggestionsShown(dialog()), !c.suggested.isEmpty());
        // The list lies over the four controls, so they must be shown exactly when it is hidden.
        EXPECT_EQ(coveredShown(dialog()), c.suggested.isEmpty());
        EXPECT_EQ(suggested(dialog()), c.suggested);
    }
    type(dialog(), D::kWangWangEdit, QStringLiteral("li"));
    EXPECT_EQ(suggested(dialog(), 1), (QStringList{QStringLiteral("wx_lili2"), QStringLiteral("wx_lili")}));
    auto* edit = control<QLineEdit>(dialog(), D::kWangWangEdit);
    // Leaves "l", which both lili buyers still contain. The second Backspace empties the field,
    // and an empty text suggests nobody although every name would contain it.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(suggestionsShown(dialog()));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(suggestionsShown(dialog()));
    EXPECT_TRUE(coveredShown(dialog()));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(TaskDialogTest, AnOverLongWangWangIsCutWithAWarning)
{
    open();
    type(dialog(), D::kWangWangEdit, QString(51, u'x'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("不要超过字节")});
    // The text is shortened and not refused as a whole: of 51 letters 48 remain, with a single
    // message.
    EXPECT_EQ(text(D::kWangWangEdit), QString(48, u'x'));
}

TEST_P(TaskDialogTest, ChoosingASuggestionShowsThatBuyersTasksOfTheShopNewestFirst)
{
    // Three tasks of lili, two of them in 旗舰店, and one of lili2. The last must never appear in the
    // list, although "lili" is part of that buyer's name.
    const qint32 first = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 7);
    const qint32 second = addTask(shopA, itemA2, dressA2, lili, 2018, 3, 8);
    const qint32 inB = addTask(shopB, itemB1, dressB1, lili, 2018, 3, 9);
    addTask(shopA, itemA1, dressA1, lili2, 2018, 3, 10);
    open();
    type(dialog(), D::kWangWangEdit, QStringLiteral("lili"));
    // The typed text fits two buyers, so no buyer is settled and no task is listed until a
    // suggestion is chosen.
    EXPECT_TRUE(listed().isEmpty());
    doubleClickRow(dialog(), D::kSuggestionList, 1);
    EXPECT_EQ(text(D::kWangWangEdit), QStringLiteral("lili"));
    EXPECT_EQ(text(D::kWeiXinEdit), QStringLiteral("wx_lili"));
    EXPECT_FALSE(suggestionsShown(dialog()));
    EXPECT_TRUE(coveredShown(dialog()));
    EXPECT_EQ(listed(), (QStringList{QString::number(second), QString::number(first)}));
    // Reads columns 1 to 6 of a row; column 0, the task number, was compared just above.
    const auto cells = [this](int row) {
        QStringList texts;
        for (int c = 1; c < 7; ++c)
            texts << listed(c)[row];
        return texts;
    };
    EXPECT_EQ(cells(0), (QStringList{QStringLiteral("lili"), QStringLiteral("wx_lili"), QStringLiteral("旗舰店"),
                                     QStringLiteral("A2"), QStringLiteral("连衣裙"), QStringLiteral("2018年3月8日")}));
    // Changing the shop keeps the buyer and lists that buyer's tasks there. It also chooses the
    // shop's first item, whose principal is 300.
    choose(dialog(), D::kShopBox, QStringLiteral("专卖店"));
    EXPECT_EQ(listed(), QStringList{QString::number(inB)});
    EXPECT_EQ(entries(dialog(), D::kItemBox), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("300"));
    // A shop without items empties both boxes, so no item or keyword of the shop before can be
    // taken along.
    choose(dialog(), D::kShopBox, QStringLiteral("新店"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(entries(dialog(), D::kItemBox).isEmpty());
    EXPECT_TRUE(entries(dialog(), D::kKeywordBox).isEmpty());
}

TEST_P(TaskDialogTest, ChoosingAnItemPutsItsPrincipalInPlaceOfATypedOne)
{
    open();
    type(dialog(), D::kPrincipalEdit, QStringLiteral("999"));
    choose(dialog(), D::kItemBox, QStringLiteral("A2"));
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("200"));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), QStringList{QStringLiteral("连衣裙")});
    // The letter is dropped while typing and the digits around it stay.
    type(dialog(), D::kPrincipalEdit, QStringLiteral("12a3"));
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("123"));
    choose(dialog(), D::kItemBox, QStringLiteral("A1"));
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("100"));
}

// The cases follow the order of the checks: the text must match somebody, then be a buyer's exact
// WangWang, then an item and a keyword must be chosen. Exactly one message each time shows that
// the first failure ends the add.
TEST_P(TaskDialogTest, AnAddIsRefusedAtItsFirstFailingCheckAndKeepsTheForm)
{
    open();
    const struct {
        QString wangWang;
        QString shop;
        QString item; // empty: the shop has none
        QString shown;
    } cases[] = {
        {QString(), QStringLiteral("旗舰店"), QStringLiteral("A1"), QStringLiteral("请填写正确的旺旺或者微信")},
        {QStringLiteral("zhao"), QStringLiteral("旗舰店"), QStringLiteral("A1"),
         QStringLiteral("请填写正确的旺旺或者微信")},
        // A WeChat number is a match, but no buyer's WangWang.
        {QStringLiteral("wx_wangwu"), QStringLiteral("旗舰店"), QStringLiteral("A1"),
         QStringLiteral("您输入的旺旺名不正确,或者还没有添加该鱼苗")},
        {QStringLiteral("li"), QStringLiteral("旗舰店"), QStringLiteral("A1"),
         QStringLiteral("您输入的旺旺名不正确,或者还没有添加该鱼苗")},
        {QStringLiteral("wangwu"), QStringLiteral("新店"), QString(), QStringLiteral("请先选择货号")},
        {QStringLiteral("wangwu"), QStringLiteral("专卖店"), QStringLiteral("B2"), QStringLiteral("请先选择关键字")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // A valid commission for the form, which is looked up again after the refusal to see that
        // the form was kept.
        type(dialog(), D::kCommissionEdit, QStringLiteral("8"));
        type(dialog(), D::kWangWangEdit, c.wangWang);
        choose(dialog(), D::kShopBox, c.shop);
        if (!c.item.isEmpty())
            choose(dialog(), D::kItemBox, c.item);
        // Typing and choosing come before this, so only what the click shows is compared.
        prompter.clear();
        click(dialog(), D::kAddButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
        EXPECT_EQ(text(D::kWangWangEdit), c.wangWang);
        EXPECT_EQ(chosen(D::kShopBox), c.shop);
        EXPECT_EQ(text(D::kCommissionEdit), QStringLiteral("8"));
    }
    EXPECT_TRUE(storedTasks().isEmpty());
    // The log was emptied in open(), so an empty one means that no refused add sent a change.
    EXPECT_TRUE(mainWindow.received(R::ADDRenWu).isEmpty());
}

// Both shops sell an "A1" and both items have "连衣裙": the task takes the chosen ones.
TEST_P(TaskDialogTest, AnAddedTaskIsStoredWithTheChosenShopsItemAndKeywordAndKnownEverywhere)
{
    open();
    enterBuyer(QStringLiteral("wangwu"));
    chooseTask(QStringLiteral("专卖店"), QStringLiteral("A1"), QStringLiteral("连衣裙"));
    choose(dialog(), D::kTypeBox, QStringLiteral("浏览收藏"));
    type(dialog(), D::kCommissionEdit, QStringLiteral("8"));
    const QDate day(2018, 3, 7);
    dayEdit()->setDate(day);
    click(dialog(), D::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{kAdded});
    // The ids are those of 专卖店: its "A1" and that item's own keyword, not the equally named ones
    // of 旗舰店. Type 2 is the third entry of the box, and 300 came with the choice of the item.
    EXPECT_EQ(storedTasks(), QStringList{taskRow(shopB, itemB1, dressB1, wangwu, 2, 300, 8, day)});
    const qint32 number = newestId(QStringLiteral("RenWu"));
    EXPECT_EQ(listed(), QStringList{QString::number(number)});
    EXPECT_EQ(listed(4), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(listed(6), QStringList{QStringLiteral("2018年3月7日")});
    EXPECT_EQ(text(D::kWangWangEdit), QStringLiteral("wangwu"));
    EXPECT_EQ(text(D::kCommissionEdit), QStringLiteral("8"));
    EXPECT_EQ(chosen(D::kTypeBox), QStringLiteral("浏览收藏"));
    // The shop is the second one, so the task belongs at index 1 of both copies. Exactly one entry
    // means that the dialog which stored it does not add it twice when its own message arrives.
    for (const TaskHolderData* data : {&mainData, &assistantData}) {
        ASSERT_EQ(data->arrRenWu[1].size(), 1);
        EXPECT_EQ(data->arrRenWu[1].first().RenWuId, number);
        EXPECT_TRUE(data->arrRenWu[0].isEmpty());
    }
    // None of these receivers is attached here; the main window still logs what was meant for
    // them, one message each.
    for (R other : {R::RenWuZhuShou, R::YuLanRenWu, R::YuLanYuMiao, R::ADDGuanJianZi})
        EXPECT_EQ(mainWindow.received(other), QList<int>{WM_RENWU_ADD}) << int(other);
}

TEST_P(TaskDialogTest, ABuyerGetsOneTaskPerKeywordAndDayInAShop)
{
    open();
    const QDate day(2018, 3, 7);
    // Fills the form, presses add and returns only what that click showed. The principal is the
    // one the item brings along.
    const auto add = [&](const QString& buyer, const QString& item, const QString& keyword, const QDate& on) {
        enterBuyer(buyer);
        chooseTask(QStringLiteral("旗舰店"), item, keyword);
        dayEdit()->setDate(on);
        prompter.clear();
        click(dialog(), D::kAddButton);
        return prompter.shown();
    };
    EXPECT_EQ(add(QStringLiteral("wangwu"), QStringLiteral("A1"), QStringLiteral("连衣裙"), day), QStringList{kAdded});

    // Another type and other amounts are still the same task of the day.
    enterBuyer(QStringLiteral("wangwu"));
    chooseTask(QStringLiteral("旗舰店"), QStringLiteral("A1"), QStringLiteral("连衣裙"));
    choose(dialog(), D::kTypeBox, QStringLiteral("其他"));
    // Typed after chooseTask(), since choosing the item would put its 100 back in place.
    type(dialog(), D::kPrincipalEdit, QStringLiteral("500"));
    type(dialog(), D::kCommissionEdit, QStringLiteral("20"));
    prompter.clear();
    click(dialog(), D::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{kOncePerDay});
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("500"));
    EXPECT_EQ(storedTasks().size(), 1);

    EXPECT_EQ(add(QStringLiteral("wangwu"), QStringLiteral("A1"), QStringLiteral("长裙"), day), QStringList{kAdded});
    // The same keyword text, but of another item: another keyword.
    EXPECT_EQ(add(QStringLiteral("wangwu"), QStringLiteral("A2"), QStringLiteral("连衣裙"), day), QStringList{kAdded});
    // Buyer, keyword and day together decide. A change in any one of them gives a new task, while
    // the type and the amounts do not count.
    EXPECT_EQ(add(QStringLiteral("wangwu"), QStringLiteral("A1"), QStringLiteral("连衣裙"), day.addDays(1)),
              QStringList{kAdded});
    EXPECT_EQ(add(QStringLiteral("lili"), QStringLiteral("A1"), QStringLiteral("连衣裙"), day), QStringList{kAdded});
    EXPECT_EQ(add(QStringLiteral("lili"), QStringLiteral("A2"), QStringLiteral("连衣裙"), day), QStringList{kAdded});
    EXPECT_EQ(add(QStringLiteral("lili"), QStringLiteral("A2"), QStringLiteral("连衣裙"), day),
              QStringList{kOncePerDay});
    // Four tasks of wangwu and two of lili; the two refused adds left nothing behind.
    EXPECT_EQ(storedTasks().size(), 6);
}

// Zero is a value and differs from an empty field, which is refused. A change is stricter and
// takes no zero.
TEST_P(TaskDialogTest, AnAddTakesAPrincipalAndCommissionOfZero)
{
    open();
    enterBuyer(QStringLiteral("wangwu"));
    type(dialog(), D::kPrincipalEdit, QStringLiteral("0"));
    type(dialog(), D::kCommissionEdit, QStringLiteral("0"));
    click(dialog(), D::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{kAdded});
    // Shop, item and keyword are the first ones the dialog opened with, and type 1 is its initial
    // choice.
    EXPECT_EQ(storedTasks(), QStringList{taskRow(shopA, itemA1, dressA1, wangwu, 1, 0, 0, QDate::currentDate())});
}

TEST_P(TaskDialogTest, AnEmptyPrincipalOrCommissionIsRefusedByAddAndChange)
{
    addTask(shopA, itemA1, dressA1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    // Gives the change button a task to work on, so that only the amounts can be the reason for a
    // refusal.
    selectRow(dialog(), D::kTaskList, 0);
    const QStringList before = storedTasks();
    const struct {
        const char* principal;
        const char* commission;
        // With both fields empty the commission is the one named, so it is checked before the
        // principal.
        QString shown;
    } cases[] = {
        {"", "8", QStringLiteral("本金不能为空")},
        {"100", "", QStringLiteral("赏金不能为空")},
        {"", "", QStringLiteral("赏金不能为空")},
    };
    for (const int button : {int(D::kAddButton), int(D::kChangeButton)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << button << ' ' << c.principal << '/' << c.commission);
            type(dialog(), D::kPrincipalEdit, QString::fromUtf8(c.principal));
            type(dialog(), D::kCommissionEdit, QString::fromUtf8(c.commission));
            prompter.clear();
            click(dialog(), button);
            EXPECT_EQ(prompter.shown(), QStringList{c.shown});
            EXPECT_EQ(text(D::kPrincipalEdit), QString::fromUtf8(c.principal));
        }
    }
    EXPECT_EQ(storedTasks(), before);
}

TEST_P(TaskDialogTest, ADoubleClickLoadsTheTaskIntoTheForm)
{
    const qint32 number = addTask(shopA, itemA2, dressA2, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    // A date unlike both today and the task's, so the later comparison can only succeed if the
    // load sets it.
    dayEdit()->setDate(QDate(2020, 1, 1));
    // A double-click that hits no row asks for a task and leaves the form alone.
    doubleClickBesideRows(D::kTaskList);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要查看的任务")});
    prompter.clear();
    doubleClickRow(dialog(), D::kTaskList, 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(listed(), QStringList{QString::number(number)});
    EXPECT_EQ(chosen(D::kItemBox), QStringLiteral("A2"));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), QStringList{QStringLiteral("连衣裙")});
    // The sample task has 128 while item A2 has 200, so setting the item box during the load must
    // not overwrite the task's own amount.
    EXPECT_EQ(text(D::kPrincipalEdit), QStringLiteral("128")); // the task's, not the item's
    EXPECT_EQ(text(D::kCommissionEdit), QStringLiteral("8"));
    EXPECT_EQ(chosen(D::kTypeBox), QStringLiteral("购买"));
    EXPECT_EQ(dayEdit()->date(), QDate(2018, 3, 7));
    EXPECT_EQ(text(D::kWangWangEdit), QStringLiteral("lili"));
    EXPECT_EQ(chosen(D::kShopBox), QStringLiteral("旗舰店"));
}

TEST_P(TaskDialogTest, ATaskDayThatIsNoCalendarDayIsListedAsStoredAndNotLoadedIntoThePicker)
{
    // The store keeps year, month and day as three numbers and takes this day without complaint,
    // so the dialog has to cope with it.
    addTask(shopA, itemA1, dressA1, lili, 2018, 2, 30);
    open();
    enterBuyer(QStringLiteral("lili"));
    EXPECT_EQ(listed(6), QStringList{QStringLiteral("2018年2月30日")});
    dayEdit()->setDate(QDate(2020, 1, 1));
    doubleClickRow(dialog(), D::kTaskList, 0);
    EXPECT_EQ(prompter.shown(),
              QStringList{QStringLiteral("这个任务的时间2018年2月30日不是有效的日期,请重新选择任务时间")});
    // The picker keeps the date it had, while the rest of the task is loaded, as the commission
    // shows.
    EXPECT_EQ(dayEdit()->date(), QDate(2020, 1, 1));
    EXPECT_EQ(text(D::kCommissionEdit), QStringLiteral("8"));
}

TEST_P(TaskDialogTest, AChangeKeepsTheBuyerAndTheTaskNumber)
{
    // The older task stays untouched. It makes visible that the change hits the chosen row and
    // adds no third one.
    const qint32 older = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 6);
    const qint32 number = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    doubleClickRow(dialog(), D::kTaskList, 0);
    // Brings A2's principal of 200 and its only keyword into the form, which is why the stored row
    // below has both without further typing.
    choose(dialog(), D::kItemBox, QStringLiteral("A2"));
    choose(dialog(), D::kTypeBox, QStringLiteral("其他"));
    type(dialog(), D::kCommissionEdit, QStringLiteral("9"));
    const QDate day(2018, 3, 8);
    dayEdit()->setDate(day);
    click(dialog(), D::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(rows(QStringLiteral("SELECT RenWuId FROM RenWu WHERE SortId = ? ORDER BY RenWuId")),
              (QStringList{QString::number(older), QString::number(number)}));
    EXPECT_EQ(storedTasks().last(), taskRow(shopA, itemA2, dressA2, lili, 0, 200, 9, day));
    // The list runs from the newest task to the oldest, the stored rows and the copies the other
    // way round, so the same task is first here and last there.
    EXPECT_EQ(listed(), (QStringList{QString::number(number), QString::number(older)}));
    EXPECT_EQ(listed(4).first(), QStringLiteral("A2"));
    EXPECT_EQ(listed(6).first(), QStringLiteral("2018年3月8日"));
    // Both copies must hold the changed task under its old number and buyer, not only the one of
    // the dialog that changed it.
    for (const TaskHolderData* data : {&mainData, &assistantData}) {
        const CRenWu& kept = data->arrRenWu[0].last();
        EXPECT_EQ(kept.RenWuId, number);
        EXPECT_EQ(kept.YuMiaoId, lili);
        EXPECT_EQ(kept.HuoHaoId, itemA2);
        EXPECT_EQ(kept.Ri, 8);
    }
}

TEST_P(TaskDialogTest, ATaskWhoseItemIsNotInTheBoxLoadsWithoutKeywordsAndIsNotMovedToAnotherItem)
{
    // A task of 旗舰店 whose item belongs to 专卖店: the item box of 旗舰店 does not hold it.
    addTask(shopA, itemB1, dressB1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    const QStringList before = storedTasks();
    doubleClickRow(dialog(), D::kTaskList, 0);
    // The box stays on its old entry, as it has none for the task's item. The emptied keyword box
    // is what stops the change below from storing the task under A1.
    EXPECT_EQ(chosen(D::kItemBox), QStringLiteral("A1"));
    EXPECT_TRUE(entries(dialog(), D::kKeywordBox).isEmpty());
    prompter.clear();
    click(dialog(), D::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请先选择关键字")});
    EXPECT_EQ(storedTasks(), before);
}

TEST_P(TaskDialogTest, AChangeMakesNoSecondTaskOfTheDayButMayKeepItsOwnDay)
{
    addTask(shopA, itemA1, dressA1, lili, 2018, 3, 6);
    addTask(shopA, itemA1, dressA1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    doubleClickRow(dialog(), D::kTaskList, 0); // the task of 7 March
    const QStringList before = storedTasks();
    // The 6th already belongs to the other task with the same keyword, so the move is refused.
    dayEdit()->setDate(QDate(2018, 3, 6));
    prompter.clear();
    click(dialog(), D::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{kOncePerDay});
    EXPECT_EQ(storedTasks(), before);

    // Back on its own day the task must not be counted against itself, or no amount could ever be
    // corrected.
    dayEdit()->setDate(QDate(2018, 3, 7));
    type(dialog(), D::kCommissionEdit, QStringLiteral("16"));
    prompter.clear();
    click(dialog(), D::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    // The principal is the 128 loaded from the task, not the item's 100; only the commission
    // differs.
    EXPECT_EQ(storedTasks().last(), taskRow(shopA, itemA1, dressA1, lili, 1, 128, 16, QDate(2018, 3, 7)));
}

// Each step removes one obstacle or adds an earlier one, which shows the order of the checks:
// commission, principal, chosen row, the task in the copy, item, keyword.
TEST_P(TaskDialogTest, AChangeIsRefusedAtItsFirstFailingCheck)
{
    // Stored before open(), so that both dialogs load the item and its keyword with the rest of
    // 新店.
    const qint32 itemC1 = addItem(shopC, QStringLiteral("C1"), 60);
    const qint32 shortC1 = addKeyword(itemC1, QStringLiteral("短裙"));
    addTask(shopC, itemC1, shortC1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    choose(dialog(), D::kShopBox, QStringLiteral("新店"));
    const QStringList before = storedTasks();
    const auto changeShows = [&](const QString& principal, const QString& commission) {
        type(dialog(), D::kPrincipalEdit, principal);
        type(dialog(), D::kCommissionEdit, commission);
        prompter.clear();
        click(dialog(), D::kChangeButton);
        return prompter.shown();
    };
    // The commission is looked at first.
    EXPECT_EQ(changeShows(QStringLiteral("0"), QStringLiteral("0")), QStringList{QStringLiteral("佣金不能为0")});
    EXPECT_EQ(changeShows(QStringLiteral("0"), QStringLiteral("5")), QStringList{QStringLiteral("本金不能为0")});
    EXPECT_EQ(changeShows(QStringLiteral("60"), QStringLiteral("5")),
              QStringList{QStringLiteral("请双击选中需要修改的任务")});
    // Selecting the row is enough for the change to find its task; no double-click is needed.
    selectRow(dialog(), D::kTaskList, 0);

    CGuanJianZi keyword;
    keyword.GuanJianZiId = shortC1;
    keyword.HuoHaoId = itemC1;
    keyword.GuanJianZi = QStringLiteral("短裙");
    // The store keeps a keyword that a task names: the copies lose it as if a change had gone astray.
    mainWindow.take(Change<CGuanJianZi>::deleted(keyword));
    EXPECT_EQ(changeShows(QStringLiteral("60"), QStringLiteral("5")), QStringList{QStringLiteral("请先选择关键字")});
    // Now item and keyword are both missing and the item is named, so it is checked before the
    // keyword.
    CHuoHao item = Sample::item(shopC, QStringLiteral("C1"));
    item.HuoHaoId = itemC1;
    item.BenJin = 60;
    deleteBehindTheRules(item);
    EXPECT_EQ(changeShows(QStringLiteral("60"), QStringLiteral("5")), QStringList{QStringLiteral("请先选择货号")});

    // The copy no longer holds the task the row shows.
    mainData.arrRenWu[2].clear();
    EXPECT_EQ(changeShows(QStringLiteral("60"), QStringLiteral("5")),
              QStringList{QStringLiteral("修改任务时查找旧任务失败,请联系管理员")});
    EXPECT_EQ(storedTasks(), before);
}

TEST_P(TaskDialogTest, ADeleteAsksFirstAndDoesNothingOnNo)
{
    const qint32 kept = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 6);
    const qint32 gone = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    // Without a selected row the dialog names the problem and does not ask for confirmation.
    click(dialog(), D::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要删除的任务")});
    // The newest task is listed first, so row 0 is the one of 7 March.
    selectRow(dialog(), D::kTaskList, 0);
    prompter.scriptAnswer(false);
    prompter.clear();
    click(dialog(), D::kDeleteButton);
    // After a no only the question was shown, with no message about a result.
    EXPECT_EQ(prompter.shown(), QStringList{kAsked});
    EXPECT_EQ(storedTasks().size(), 2);
    prompter.scriptAnswer(true);
    prompter.clear();
    click(dialog(), D::kDeleteButton);
    // The question is logged along with the messages, so a confirmed delete shows two texts in
    // this order.
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT RenWuId FROM RenWu WHERE SortId = ?")), QStringList{QString::number(kept)});
    EXPECT_EQ(listed(), QStringList{QString::number(kept)});
    for (const TaskHolderData* data : {&mainData, &assistantData}) {
        ASSERT_EQ(data->arrRenWu[0].size(), 1);
        EXPECT_NE(data->arrRenWu[0].first().RenWuId, gone);
    }
}

TEST_P(TaskDialogTest, BothDialogsFollowTheBuyerMessages)
{
    open();
    const qint32 zhao = addBuyer(QStringLiteral("zhaoliu"));
    for (QWidget* window : {mainDialog.get(), assistantDialog.get()}) {
        // Part of the name only, because the whole name would be an exact match and show no list.
        type(window, D::kWangWangEdit, QStringLiteral("zhao"));
        EXPECT_EQ(suggested(window), QStringList{QStringLiteral("zhaoliu")});
    }
    CYuTang old = Sample::buyer(QStringLiteral("zhaoliu"));
    old.YuTangId = zhao;
    // The update takes the record as stored and as it shall be, so the new one starts as a copy
    // and differs in the WeChat number alone.
    CYuTang now = old;
    now.WeiXin = QStringLiteral("zl_88");
    stored(CShuJuKu().UpdateYuTang(old, now));
    for (QWidget* window : {mainDialog.get(), assistantDialog.get()}) {
        type(window, D::kWangWangEdit, QStringLiteral("zhao"));
        EXPECT_EQ(suggested(window, 1), QStringList{QStringLiteral("zl_88")});
    }
    stored(CShuJuKu().DeleteYuTang(now));
    for (QWidget* window : {mainDialog.get(), assistantDialog.get()}) {
        type(window, D::kWangWangEdit, QStringLiteral("zhao"));
        // "zhao" is now part of no buyer's name, so the list stays hidden.
        EXPECT_FALSE(suggestionsShown(window));
    }
    // Back to the three buyers of SetUp: the update replaced the entry and did not add a second
    // one.
    EXPECT_EQ(mainData.arrYuTang.size(), 3);
    EXPECT_EQ(assistantData.arrYuTang.size(), 3);
}

TEST_P(TaskDialogTest, BothDialogsFollowTheCatalogueMessages)
{
    const qint32 inB = addTask(shopB, itemB1, dressB1, lili, 2018, 3, 7);
    open();
    enterBuyer(QStringLiteral("lili"));
    choose(dialog(), D::kShopBox, QStringLiteral("专卖店"));
    EXPECT_EQ(listed(), QStringList{QString::number(inB)});

    // Stored after open(), so the dialogs know this shop only from the message; it joins at the
    // end.
    const qint32 shopD = addShop(QStringLiteral("二店"));
    CDianPu b;
    b.DianPuId = shopB;
    b.DianPu = QStringLiteral("专卖店");
    stored(CShuJuKu().UpdateDianPu(b, QStringLiteral("专营店")));
    // The update changed only the store and the copies. The local record is brought up to date by
    // hand because it is used for the delete further down.
    b.DianPu = QStringLiteral("专营店");
    // The renamed shop stays chosen, and the rows already listed take the new name.
    EXPECT_EQ(chosen(D::kShopBox), QStringLiteral("专营店"));
    EXPECT_EQ(listed(3), QStringList{QStringLiteral("专营店")});

    const qint32 itemB3 = addItem(shopB, QStringLiteral("B3"), 70);
    // Belongs to a shop that is not on show, so it must not turn up in the item box. The keyword
    // for itemA1 below checks the same for the keyword box.
    addItem(shopA, QStringLiteral("A3"), 80);
    EXPECT_EQ(entries(dialog(), D::kItemBox),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("B3")}));
    const qint32 newB1 = addKeyword(itemB1, QStringLiteral("夏装"));
    addKeyword(itemA1, QStringLiteral("夏装"));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), (QStringList{QStringLiteral("连衣裙"), QStringLiteral("夏装")}));
    CGuanJianZi keyword;
    keyword.GuanJianZiId = newB1;
    keyword.HuoHaoId = itemB1;
    keyword.GuanJianZi = QStringLiteral("夏装");
    stored(CShuJuKu().UpdateGuanJianZi(keyword, QStringLiteral("秋装")));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), (QStringList{QStringLiteral("连衣裙"), QStringLiteral("秋装")}));
    keyword.GuanJianZi = QStringLiteral("秋装");
    stored(CShuJuKu().DeleteGuanJianZi(keyword));
    EXPECT_EQ(entries(dialog(), D::kKeywordBox), QStringList{QStringLiteral("连衣裙")});

    CHuoHao old = Sample::item(shopB, QStringLiteral("B3"));
    old.HuoHaoId = itemB3;
    old.BenJin = 70;
    CHuoHao now = old;
    now.HuoHao = QStringLiteral("B4");
    stored(CShuJuKu().UpdateHuoHao(old, now));
    EXPECT_EQ(entries(dialog(), D::kItemBox),
              (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("B4")}));
    // The last item is chosen and then deleted. No later one can take its place, so the choice
    // moves back to B2.
    choose(dialog(), D::kItemBox, QStringLiteral("B4"));
    deleteBehindTheRules(now);
    EXPECT_EQ(entries(dialog(), D::kItemBox), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    EXPECT_EQ(chosen(D::kItemBox), QStringLiteral("B2"));

    // The first shop goes: the later shops' task collections move up with them.
    CDianPu a;
    a.DianPuId = shopA;
    a.DianPu = QStringLiteral("旗舰店");
    deleteBehindTheRules(a);
    EXPECT_EQ(entries(dialog(), D::kShopBox),
              (QStringList{QStringLiteral("专营店"), QStringLiteral("新店"), QStringLiteral("二店")}));
    // The choice follows the shop and not its position: 专营店 stays chosen although it moves from
    // index 1 to 0.
    EXPECT_EQ(chosen(D::kShopBox), QStringLiteral("专营店"));
    EXPECT_EQ(listed(), QStringList{QString::number(inB)});
    for (const TaskHolderData* data : {&mainData, &assistantData}) {
        ASSERT_EQ(data->arrDianPu.size(), 3);
        EXPECT_EQ(data->arrDianPu[2].DianPuId, shopD);
        // The task stood at index 1 before the delete. If only the shops had moved up, it would
        // now belong to 新店.
        ASSERT_EQ(data->arrRenWu[0].size(), 1);
        EXPECT_EQ(data->arrRenWu[0].first().RenWuId, inB);
        EXPECT_TRUE(data->arrRenWu[1].isEmpty());
    }
    // The chosen shop goes: the next one takes its place.
    deleteBehindTheRules(b);
    EXPECT_EQ(chosen(D::kShopBox), QStringLiteral("新店"));
    EXPECT_TRUE(listed().isEmpty());
    // Following messages from elsewhere is silent; no step of this test shows the operator
    // anything.
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(TaskDialogTest, TheListFollowsTheTasksOfTheOtherDialog)
{
    const qint32 number = addTask(shopA, itemA1, dressA1, lili, 2018, 3, 6);
    open();
    enterBuyer(QStringLiteral("lili"));
    QWidget* other = assistantDialog.get();
    // Not zero, because the change further down would refuse that; the commission comes back into
    // the form with the loaded task.
    type(other, D::kCommissionEdit, QStringLiteral("5"));
    // The assistant's dialog records one task of lili and one of wangwu in the same shop.
    for (const QString& buyer : {QStringLiteral("lili"), QStringLiteral("wangwu")}) {
        type(other, D::kWangWangEdit, buyer);
        if (suggestionsShown(other))
            doubleClickRow(other, D::kSuggestionList, int(suggested(other).indexOf(buyer)));
        click(other, D::kAddButton);
    }
    EXPECT_EQ(prompter.shown(), (QStringList{kAdded, kAdded}));
    // Two tasks were stored and wangwu's is the newest, so lili's has the number just before it.
    const qint32 added = newestId(QStringLiteral("RenWu")) - 1;
    // A task that arrives by message is put at the end, while a newly chosen buyer's tasks are
    // listed newest first. wangwu's task stays out, as this dialog shows lili.
    EXPECT_EQ(listed(), (QStringList{QString::number(number), QString::number(added)}));

    // There lili's newest task moves to another item, then goes.
    type(other, D::kWangWangEdit, QStringLiteral("lili"));
    // Choosing lili again lists that buyer's tasks anew in the other dialog, which puts the newest
    // in row 0 for the double-click.
    doubleClickRow(other, D::kSuggestionList, 1);
    doubleClickRow(other, D::kTaskList, 0);
    choose(other, D::kItemBox, QStringLiteral("A2"));
    click(other, D::kChangeButton);
    // The changed row is updated in place and keeps its position in this dialog.
    EXPECT_EQ(listed(4), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));

    selectRow(other, D::kTaskList, 0);
    prompter.scriptAnswer(true);
    click(other, D::kDeleteButton);
    EXPECT_EQ(listed(), QStringList{QString::number(number)});
}

QUORVANE_ON_EVERY_BACKEND(TaskDialogTest);

} // namespace
