/*
 * Works the WeiXin account dialog through its widgets, as a user would, and compares what it
 * lists, what the database holds, what it told the user and what it sent to other windows. A test
 * first seeds rows, then calls load() and open(), and only then types and clicks. The fixture's
 * weixinData holds the accounts in memory, while stored() asks the database itself, so the two can
 * be checked against each other. Messages pile up in the prompter, so a test clears it before a
 * step whose messages it wants to see alone.
 */
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/SampleRecords.h"

#include <QLineEdit>
#include <QTest>

namespace {

using R = Receiver;

// Asked before a selected account is deleted, so it comes first in prompter.shown(), ahead of the
// message that tells the outcome. With no row selected the dialog does not get as far as asking.
const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");

class WeiXinDialogTest : public CatalogueTest {
protected:
    QWidget* dialog() const { return weixinDialog.get(); }
    QStringList listed() const { return column(dialog(), CADDWeiXin::kList, 0); }
    QString typed() const { return control<QLineEdit>(dialog(), CADDWeiXin::kNameEdit)->text(); }
    // The query's placeholder gets no value here, so rows() has to supply the SortId. Sorting by
    // WeiXinId gives the order of insertion, which lets the result be compared directly with
    // listed().
    QStringList stored() const
    {
        return rows(QStringLiteral("SELECT WeiXin FROM WeiXin WHERE SortId = ? ORDER BY WeiXinId"));
    }
    // A row of -1 presses the button with nothing selected.
    void pressButton(int id, const QString& name, int row = -1)
    {
        // Without this a row selected by an earlier call would stay selected, and a "no row" case
        // would act on it.
        control<QTableView>(dialog(), CADDWeiXin::kList)->clearSelection();
        if (row >= 0)
            selectRow(dialog(), CADDWeiXin::kList, row);
        // Typed after the row is selected, so the field holds exactly this name at the click,
        // whatever selecting a row may do to it.
        type(dialog(), CADDWeiXin::kNameEdit, name);
        click(dialog(), id);
    }
};

TEST_P(WeiXinDialogTest, AnAddedAccountIsStoredListedAndKnownToTheOtherWindowsWithoutAWord)
{
    addWeiXin(QStringLiteral("客服小美"));
    load();
    open();
    type(dialog(), CADDWeiXin::kNameEdit, QStringLiteral("客服小丽"));
    QTest::keyClick(control<QLineEdit>(dialog(), CADDWeiXin::kNameEdit), Qt::Key_Return); // Enter presses "添加"
    // A successful add is silent, unlike a rename or a delete, which both report success.
    EXPECT_TRUE(prompter.shown().isEmpty());
    const QStringList now = {QStringLiteral("客服小美"), QStringLiteral("客服小丽")};
    EXPECT_EQ(listed(), now);
    EXPECT_EQ(stored(), now);
    EXPECT_TRUE(typed().isEmpty());
    ASSERT_EQ(weixinData.arrWeiXin.size(), 2);
    // The list in memory must carry the id of the new row, not just its name, because later
    // renames and deletes go by it.
    EXPECT_GT(weixinData.arrWeiXin[1].WeiXinId, weixinData.arrWeiXin[0].WeiXinId);
    // Comparing with a whole list also proves that each window is told exactly once.
    for (R other : {R::YuLanYuMiao, R::ADDYuMiao, R::RenWuZhuShou})
        EXPECT_EQ(mainWindow.received(other), QList<int>{WM_WEIXIN_ADD}) << int(other);
}

TEST_P(WeiXinDialogTest, AddingAndRenamingRefuseMissingInputAndTakenNames)
{
    addWeiXin(QStringLiteral("客服小美"));
    addWeiXin(QStringLiteral("客服小丽"));
    load();
    open();
    // Each case gives the button, the selected row (-1 for none), the typed name and the single
    // message expected. In "rename, taken" row 0 is 客服小美 and the new name belongs to row 1, so the
    // clash is with another account.
    const struct {
        const char* what;
        int button;
        int row;
        QString name;
        QString shown;
    } cases[] = {
        {"add, no name", 1, -1, QString(), QStringLiteral("请填写要添加的微信名称")},
        {"add, taken", 1, -1, QStringLiteral("客服小丽"), QStringLiteral("添加的微信号已经存在")},
        {"rename, no name", CADDWeiXin::kRenameButton, 0, QString(), QStringLiteral("请填写要更改为的内容")},
        {"rename, no row", CADDWeiXin::kRenameButton, -1, QStringLiteral("售后"),
         QStringLiteral("请选中需要更改的微信")},
        {"rename, taken", CADDWeiXin::kRenameButton, 0, QStringLiteral("客服小丽"),
         QStringLiteral("添加的微信号已经存在")},
        {"delete, no row", CADDWeiXin::kDeleteButton, -1, QString(), QStringLiteral("请选中需要删除的微信")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        pressButton(c.button, c.name, c.row);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
        // A refusal leaves the typed name in the field, so it can be corrected; a successful add
        // or rename empties it.
        EXPECT_EQ(typed(), c.name);
    }
    // Checked once after the loop: had one of the six cases written anything, the two seeded names
    // would no longer be all there is.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("客服小美"), QStringLiteral("客服小丽")}));
}

TEST_P(WeiXinDialogTest, ANameIsCutWhileTypedAtTheExactBoundaryAndItsLongestIsStoredWhole)
{
    load();
    open();
    // 29 characters is the most the field accepts without a message.
    const QString longest(29, u'微');
    type(dialog(), CADDWeiXin::kNameEdit, longest);
    EXPECT_EQ(typed(), longest);
    EXPECT_TRUE(prompter.shown().isEmpty());
    // typeInto() adds to the text already there, whereas type() replaces it. This makes the 30th
    // character, and the field is cut to 28: the new 信 goes and one 微 with it.
    typeInto(control<QLineEdit>(dialog(), CADDWeiXin::kNameEdit), QStringLiteral("信"));
    EXPECT_EQ(typed(), QString(28, u'微'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("字符超出限额")});
    // The field was just cut to 28, so the full 29 are typed again to show that the longest
    // accepted name reaches the table uncut.
    type(dialog(), CADDWeiXin::kNameEdit, longest);
    click(dialog(), CADDWeiXin::kAddButton);
    EXPECT_EQ(stored(), QStringList{longest});
}

TEST_P(WeiXinDialogTest, AFailedAddSaysSoAndKeepsTheName)
{
    load();
    open();
    // Dropped only after the dialog is open, so that loading succeeds and the insert is what
    // fails.
    execute(QStringLiteral("DROP TABLE WeiXin"));
    type(dialog(), CADDWeiXin::kNameEdit, QStringLiteral("客服小美"));
    click(dialog(), CADDWeiXin::kAddButton);
    ASSERT_FALSE(prompter.shown().isEmpty());
    // Only the last message is fixed, as others may come before it.
    EXPECT_EQ(prompter.shown().last(), QStringLiteral("添加失败"));
    EXPECT_EQ(typed(), QStringLiteral("客服小美"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_P(WeiXinDialogTest, ARenamedAccountKeepsItsPlaceItsIdAndItsBuyers)
{
    const qint32 first = addWeiXin(QStringLiteral("客服小美"));
    const qint32 second = addWeiXin(QStringLiteral("客服小丽"));
    // The buyer belongs to the account that is renamed, so a rename done as delete and insert
    // would show up as a changed id or a buyer pointing nowhere.
    addBuyer(QStringLiteral("tb_a"), second);
    load();
    open();
    pressButton(CADDWeiXin::kRenameButton, QStringLiteral("售后小丽"), 1);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    const QStringList now = {QStringLiteral("客服小美"), QStringLiteral("售后小丽")};
    EXPECT_EQ(listed(), now);
    EXPECT_EQ(stored(), now);
    EXPECT_TRUE(typed().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT WeiXinId FROM WeiXin WHERE SortId = ? ORDER BY WeiXinId")),
              (QStringList{QString::number(first), QString::number(second)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT WeiXinId FROM YuTang WHERE SortId = ?")),
              QStringList{QString::number(second)});
    EXPECT_EQ(mainWindow.received(R::YuLanYuMiao), QList<int>{WM_WEIXIN_UPDATE});
}

TEST_P(WeiXinDialogTest, AnAccountOwningABuyerAddedAfterLoadingCannotBeDeletedUntilTheBuyerMoves)
{
    addWeiXin(QStringLiteral("客服小美"));
    const qint32 owner = addWeiXin(QStringLiteral("客服小丽"));
    load();
    open();
    // Stored after load(), so a check against the data loaded earlier would miss this buyer and
    // let the account go.
    addBuyer(QStringLiteral("tb_new"), owner);
    prompter.clear();
    // The answer must be in place before the click, because the question is asked while the click
    // is handled.
    prompter.scriptAnswer(true);
    pressButton(CADDWeiXin::kDeleteButton, QString(), 1);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("改微信下有数据,无法删除只能修改")}));
    EXPECT_EQ(stored().size(), 2);

    // The buyer stored after load() must be in memory by now, since the copy moved below is built
    // from it.
    ASSERT_EQ(weixinData.arrYuTang.size(), 1);
    const CYuTang buyer = weixinData.arrYuTang[0];
    CYuTang moved = buyer;
    moved.WeiXinId = weixinData.arrWeiXin[0].WeiXinId;
    // Takes the buyer as it was and as it should be. With WeiXinId now that of account 0, row 1
    // owns nothing and the same delete goes through.
    CShuJuKu().UpdateYuTang(buyer, moved);
    prompter.clear();
    prompter.scriptAnswer(true);
    pressButton(CADDWeiXin::kDeleteButton, QString(), 1);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_EQ(stored(), QStringList{QStringLiteral("客服小美")});
    EXPECT_EQ(listed(), stored());
    EXPECT_EQ(mainWindow.received(R::ADDYuMiao).last(), WM_WEIXIN_DELETE);
}

TEST_P(WeiXinDialogTest, TheHelpButtonExplainsTheDialogInFourLines)
{
    load();
    open();
    click(dialog(), CADDWeiXin::kHelpButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("如果需要更改以及删除操作,\n选中下方需要操作的微信号即可,\n"
                                                           "微信号下已经有数据的只能修改不能删除,\n添加则不需要选中")});
    EXPECT_EQ(prompter.titles(), QStringList{QStringLiteral("使用帮助")});
}

// Tests written with TEST_P run only once they are instantiated, which this does for each backend.
QUORVANE_ON_EVERY_BACKEND(WeiXinDialogTest);

} // namespace
