/*
 * Drives the add-buyer dialog through its widgets and checks what the user sees, what the database
 * stores and which change messages go out. A test first puts WeChat accounts or buyers into the
 * database, then calls open(), which loads them and shows the dialog. After that it types, chooses
 * and clicks by control id. Prompts are collected by prompter instead of being answered, and
 * changes made through CShuJuKu come back to the open dialog through the forwarding main window.
 * Rows a test adds before open() arrive by loading, later ones by message.
 */
#include "buyers/BuyerForm.h"
#include "buyers/CADDYuMiao.h"
#include "tests/buyers/BuyerFixture.h"
#include "tests/support/ForwardingMainWindow.h"
#include "tests/support/WindowDriver.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <memory>

namespace {

using F = BuyerForm;

// The add-buyer dialog on an account loaded from a fresh database, attached to a main
// window that hands it every change message.
class AddBuyerDialogTest : public BuyerTest {
protected:
    void open()
    {
        // The data is loaded before the dialog is built on it, and the dialog is attached before
        // it is shown, so it misses no change. Clearing the logs and prompts last means the tests
        // see only what happens after opening.
        load(Receiver::ADDYuMiao, data);
        dialog = std::make_unique<CADDYuMiao>(data, &forwarding);
        forwarding.attach(Receiver::ADDYuMiao, dialog.get());
        dialog->show();
        forwarding.clearLogs();
        prompter.clear();
    }

    void fill(const QString& wangWang, const QString& weiXin)
    {
        type(dialog.get(), F::kWangWangEdit, wangWang);
        type(dialog.get(), F::kWeiXinEdit, weiXin);
    }
    void enter() { click(dialog.get(), CADDYuMiao::kEnterButton); }
    QString text(int id) const { return control<QLineEdit>(dialog.get(), id)->text(); }
    QString chosen(int id) const { return control<QComboBox>(dialog.get(), id)->currentText(); }

    ForwardingMainWindow forwarding;
    YuMiaoDialogData data;
    // Declared last and therefore destroyed first, while the data and the main window it was given
    // still exist.
    std::unique_ptr<CADDYuMiao> dialog;
};

TEST_P(AddBuyerDialogTest, OpensWithItsListsAndTheNewBuyerDefaults)
{
    addWeiXin(QStringLiteral("客服小美"));
    addWeiXin(QStringLiteral("客服小丽"));
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加鱼苗"));
    const QStringList credits = entries(dialog.get(), F::kCreditBox);
    ASSERT_EQ(credits.size(), 16);
    EXPECT_EQ(credits.first(), QStringLiteral("0心"));
    EXPECT_EQ(credits.last(), QStringLiteral("5皇冠"));
    EXPECT_EQ(entries(dialog.get(), F::kGenderBox),
              (QStringList{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")}));
    EXPECT_EQ(entries(dialog.get(), F::kOwnerBox),
              (QStringList{QStringLiteral("客服小美"), QStringLiteral("客服小丽")}));
    // The defaults differ from the first entry in two lists: credit starts at 1心 although 0心 comes
    // first, and gender at 未知, which is last.
    EXPECT_EQ(chosen(F::kCreditBox), QStringLiteral("1心"));
    EXPECT_EQ(chosen(F::kSafetyBox), QStringLiteral("5"));
    EXPECT_EQ(chosen(F::kGenderBox), QStringLiteral("未知"));
    EXPECT_EQ(chosen(F::kOwnerBox), QStringLiteral("客服小美"));
    EXPECT_EQ(text(F::kAgeEdit), QStringLiteral("0"));
}

TEST_P(AddBuyerDialogTest, EveryFieldHasItsLabelInItsPartOfTheFormAndTabGoesThroughThemInOrder)
{
    open();
    const struct {
        int id;
        const char* label;
        bool inPersonalBox;
    } rows[] = {
        {F::kWangWangEdit, "旺旺名", false}, {F::kWeiXinEdit, "微信号", false},  {F::kCreditBox, "信誉", false},
        {F::kOwnerBox, "归属微信", false},   {F::kSafetyBox, "安全等级", false}, {F::kNameEdit, "姓名", true},
        {F::kGenderBox, "性别", true},       {F::kAgeEdit, "年龄", true},        {F::kPhoneEdit, "手机号", true},
        {F::kProvinceEdit, "省", true},      {F::kCityEdit, "市", true},         {F::kDistrictEdit, "区/县", true},
        {F::kStreetEdit, "详细地址", true},  {F::kImportEdit, "", true},         {F::kRemarkEdit, "备注信息", false},
    };
    QList<int> tabOrder;
    // The table is in tab order, so the same loop that checks each label also builds the expected
    // sequence of ids.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        QWidget* field = control<QWidget>(dialog.get(), row.id);
        tabOrder << row.id;
        // The cast gives null for a parent that is not a group box, so fields placed directly on
        // the form compare as false.
        const auto* box = qobject_cast<const QGroupBox*>(field->parentWidget());
        EXPECT_EQ(box && box->title() == QStringLiteral("个人信息"), row.inPersonalBox);
        // The import field has no label of its own, so only its place in the group box is checked.
        if (*row.label == 0)
            continue;
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        // A label belongs to a field when it is the field's buddy. Comparing the text alone would
        // accept a label that is attached to another field.
        EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel* l) {
            return l->buddy() == field && l->text() == QString::fromUtf8(row.label);
        }));
    }
    tabOrder << CADDYuMiao::kImportButton;

    QList<int> tabbed;
    QWidget* at = control<QWidget>(dialog.get(), F::kWangWangEdit);
    while (tabbed.size() < tabOrder.size()) {
        // The focus chain also holds widgets that Tab skips, such as labels, so only those
        // accepting Tab focus count. The object name is the control id as a number. The walk stops
        // at the expected count, so an unexpected Tab stop shows up as a shifted sequence.
        if (at->focusPolicy() & Qt::TabFocus)
            tabbed << at->objectName().toInt();
        at = at->nextInFocusChain();
    }
    EXPECT_EQ(tabbed, tabOrder);
}

TEST_P(AddBuyerDialogTest, EnteringStoresTheBuyerTellsEveryWindowAndClearsForTheNext)
{
    addWeiXin(QStringLiteral("客服小美"));
    // The id is kept because the owner is chosen by name but stored as WeiXinId. Choosing the
    // second account also proves that the default, the first one, was not stored.
    const qint32 second = addWeiXin(QStringLiteral("客服小丽"));
    open();
    fill(QStringLiteral("tb_小王"), QStringLiteral("wx_wang"));
    choose(dialog.get(), F::kCreditBox, QStringLiteral("2钻"));
    choose(dialog.get(), F::kOwnerBox, QStringLiteral("客服小丽"));
    choose(dialog.get(), F::kSafetyBox, QStringLiteral("3"));
    choose(dialog.get(), F::kGenderBox, QStringLiteral("女"));
    type(dialog.get(), F::kAgeEdit, QStringLiteral("31"));
    type(dialog.get(), F::kRemarkEdit, QStringLiteral("回头客"));
    enter();

    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang")), QStringList{QStringLiteral("tb_小王")});
    // Lists are stored as codes, not as their texts: 2钻 becomes 7 and 女 becomes 1, while safety
    // level 3 stays 3.
    EXPECT_EQ(storedBuyers(QStringLiteral("XinYu")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(storedBuyers(QStringLiteral("WeiXinId")), QStringList{QString::number(second)});
    EXPECT_EQ(storedBuyers(QStringLiteral("AnQuan")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(storedBuyers(QStringLiteral("XingBie")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(storedBuyers(QStringLiteral("NianLing")), QStringList{QStringLiteral("31")});
    EXPECT_EQ(storedBuyers(QStringLiteral("BeiZhu")), QStringList{QStringLiteral("回头客")});
    // The dialog's own data holds the new buyer as well, which later duplicate checks depend on.
    ASSERT_EQ(data.arrYuTang.size(), 1);
    EXPECT_EQ(data.arrYuTang[0].WangWang, QStringLiteral("tb_小王"));
    // Exactly one add message is expected at the other window, so a buyer announced twice fails
    // here.
    EXPECT_EQ(forwarding.received(Receiver::YuLanYuMiao), QList<int>{WM_YUTANG_ADD});

    for (int id : {F::kWangWangEdit, F::kWeiXinEdit, F::kRemarkEdit})
        EXPECT_TRUE(text(id).isEmpty()) << id;
    EXPECT_EQ(text(F::kAgeEdit), QStringLiteral("0"));
    EXPECT_EQ(chosen(F::kSafetyBox), QStringLiteral("5"));
    EXPECT_EQ(chosen(F::kGenderBox), QStringLiteral("未知"));
    EXPECT_EQ(chosen(F::kOwnerBox), QStringLiteral("客服小美"));
    EXPECT_EQ(chosen(F::kCreditBox), QStringLiteral("2钻")); // the credit keeps its level

    // Showing the dialog again resets the credit, which entering a buyer had left at 2钻.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(chosen(F::kCreditBox), QStringLiteral("1心"));
}

TEST_P(AddBuyerDialogTest, RefusesABlankWangWangAndAWangWangOrWeChatNumberThatIsAlreadyABuyersWangWang)
{
    addBuyer(buyer(QStringLiteral("tb_alice"))); // WeiXin wx_tb_alice
    open();
    const QString blank = QStringLiteral("旺旺名不能为空");
    const QString taken = QStringLiteral("旺旺或者微信已存在");
    const struct {
        const char* wangWang;
        const char* weiXin;
        QString refusal; // empty: stored
    } cases[] = {
        {"", "wx_a", blank},
        {"   ", "wx_b", blank},
        {"", "", blank},
        {"tb_alice", "wx_new", taken},
        {"tb_bob", "tb_alice", taken},
        {"tb_carol", "wx_tb_alice", {}}, // two buyers may share a WeChat number
        {"TB_ALICE", "wx_other", {}},
        {"tb_a", "", {}}, // the WeChat number is optional
        {"tb_b", "", {}}, // and no blank WangWang was stored to make this a duplicate
    };
    // The cases share one database and run in order, so each stored buyer counts for the cases
    // after it. Both entered texts are compared with the stored WangWang names only: tb_bob is
    // refused because its WeChat number is the WangWang tb_alice, while tb_carol passes because
    // wx_tb_alice is only a WeChat number. Case matters, so TB_ALICE is a different buyer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wangWang);
        prompter.clear();
        fill(QString::fromUtf8(c.wangWang), QString::fromUtf8(c.weiXin));
        enter();
        EXPECT_EQ(prompter.shown(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(text(F::kWangWangEdit), QString::fromUtf8(c.wangWang)); // kept for correcting
            EXPECT_EQ(text(F::kWeiXinEdit), QString::fromUtf8(c.weiXin));
        }
    }
    // The buyer from the start and the four accepted cases, in the order they were stored. None of
    // the five refused cases left a row.
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang")),
              (QStringList{"tb_alice", "tb_carol", "TB_ALICE", "tb_a", "tb_b"}));
}

TEST_P(AddBuyerDialogTest, TypedTextIsCutAtTheFieldsBoundaryWithAWarning)
{
    open();
    type(dialog.get(), F::kWangWangEdit, QString(49, u'旺'));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(text(F::kWangWangEdit).size(), 49);
    // One character over the limit of 49 cuts the text to 48, not to 49, and warns once.
    type(dialog.get(), F::kWangWangEdit, QString(50, u'旺'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("不要超过字节")});
    EXPECT_EQ(text(F::kWangWangEdit), QString(48, u'旺'));
    type(dialog.get(), F::kWeiXinEdit, QStringLiteral("wx1"));
    enter();
    // What is stored is the shortened text shown in the field, not the text as typed.
    EXPECT_EQ(storedBuyers(QStringLiteral("WangWang")), QStringList{QString(48, u'旺')});
}

TEST_P(AddBuyerDialogTest, WithoutAnOwnerOrAWholeAgeTheChoiceIsClear)
{
    open(); // the account has no WeChat account
    fill(QStringLiteral("tb_a"), QStringLiteral("wx_a"));
    type(dialog.get(), F::kAgeEdit, QStringLiteral("二十"));
    enter();
    // The refusal comes before anything is stored and leaves the names in place, which is why only
    // the age is typed again below.
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("年龄必须是整数")});
    EXPECT_TRUE(storedBuyers(QStringLiteral("WangWang")).isEmpty());

    // An account added while nothing is chosen is not chosen by itself.
    addWeiXin(QStringLiteral("客服小美"));
    EXPECT_EQ(entries(dialog.get(), F::kOwnerBox), QStringList{QStringLiteral("客服小美")});
    EXPECT_EQ(control<QComboBox>(dialog.get(), F::kOwnerBox)->currentIndex(), -1);
    type(dialog.get(), F::kAgeEdit, QStringLiteral("20"));
    enter();
    // With no owner chosen the buyer is still stored, with -1 as its WeiXinId.
    EXPECT_EQ(storedBuyers(QStringLiteral("WeiXinId")), QStringList{QStringLiteral("-1")});
}

TEST_P(AddBuyerDialogTest, AFailedInsertSaysSoAndKeepsTheEntry)
{
    open();
    // Removing the table after the dialog has loaded makes the insert itself fail. Other prompts
    // may come first, so only the last one is compared.
    sql(QStringLiteral("DROP TABLE YuTang"));
    fill(QStringLiteral("tb_a"), QStringLiteral("wx_a"));
    enter();
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().last(), QStringLiteral("添加失败"));
    EXPECT_EQ(text(F::kWangWangEdit), QStringLiteral("tb_a"));
    EXPECT_TRUE(data.arrYuTang.isEmpty());
}

TEST_P(AddBuyerDialogTest, ImportSplitsADeliveryLineIntoTheFields)
{
    open();
    const struct {
        const char* line;
        const char* message;
        const char* name;
        const char* district;
        const char* street;
    } cases[] = {
        {"李四，15888888888，广东省 广州市 番禺区 岭南大道321号 ，330006  ", "", "李四", "番禺区", "岭南大道321号 "},
        {"王五,13900000000, 浙江省 杭州市 西湖区 文三路1号,310000", "拆分地址时出错，请手动输入", "王五", "", ""},
        {"赵六，13700000000，北京市", "格式不对请参考下方格式，或者手动输入", "", "", ""},
    };
    // The first line is split completely, and the space after the house number stays in the
    // street. The second gives a name, but its address cannot be split, so the name is filled in
    // while district and street stay empty. The third has too few parts and fills nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without clearing, a name or street from the line before could satisfy the next case or
        // make it fail.
        dialog->findChild<BuyerForm*>()->clear();
        prompter.clear();
        type(dialog.get(), F::kImportEdit, QString::fromUtf8(c.line));
        click(dialog.get(), CADDYuMiao::kImportButton);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(prompter.shown(), message.isEmpty() ? QStringList{} : QStringList{message});
        EXPECT_EQ(text(F::kNameEdit), QString::fromUtf8(c.name));
        EXPECT_EQ(text(F::kDistrictEdit), QString::fromUtf8(c.district));
        EXPECT_EQ(text(F::kStreetEdit), QString::fromUtf8(c.street));
    }
}

TEST_P(AddBuyerDialogTest, TheOwnerListFollowsTheWeChatAccountsAndKeepsItsChoice)
{
    addWeiXin(QStringLiteral("客服小美"));
    open();
    // The account is added while the dialog is open, so choosing it on the next line works only if
    // the list has already followed the change.
    CShuJuKu().AddWeiXin(QStringLiteral("客服小丽"));
    choose(dialog.get(), F::kOwnerBox, QStringLiteral("客服小丽"));
    CGuiShuWeiXin first = data.arrWeiXin[0];
    CGuiShuWeiXin renamed = first;
    renamed.WeiXin = QStringLiteral("售后小美");
    // Renaming the account that is not chosen must change its entry without moving the choice.
    ASSERT_EQ(CShuJuKu().UpdateWeiXin(first, renamed), CShuJuKu::kDone);
    EXPECT_EQ(entries(dialog.get(), F::kOwnerBox),
              (QStringList{QStringLiteral("售后小美"), QStringLiteral("客服小丽")}));
    EXPECT_EQ(chosen(F::kOwnerBox), QStringLiteral("客服小丽"));
    // Index 1 is the chosen account. Once it is gone, the choice falls to the one remaining.
    ASSERT_EQ(CShuJuKu().DeleteWeiXin(data.arrWeiXin[1]), CShuJuKu::kDone);
    EXPECT_EQ(entries(dialog.get(), F::kOwnerBox), QStringList{QStringLiteral("售后小美")});
    EXPECT_EQ(chosen(F::kOwnerBox), QStringLiteral("售后小美"));
    EXPECT_EQ(data.arrWeiXin.size(), 1);
}

QUORVANE_ON_EVERY_BACKEND(AddBuyerDialogTest);

} // namespace
