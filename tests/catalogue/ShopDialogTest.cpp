/*
 * Drives the shop dialog and checks that a change to a shop reaches the database, the dialog's own
 * list, the shop boxes of the item and keyword dialogs and the windows that are told by message.
 * Shops are stored before load() and open(); rows written by SQL after that stand for another
 * client, whose change the dialog has not heard of. This separates refusals that come from the
 * dialog's copy from those that come from the database. A prompter installed for a single click
 * records the other dialogs at the moment a text is shown.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using R = Receiver;

// The question recorded before a deletion. When the answer is no, it is the only text recorded.
const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");

class ShopDialogTest : public CatalogueTest {
protected:
    // Ordered by id, the order in which the dialog's list is expected to show the shops, so the
    // two can be compared as they are.
    QStringList storedShops() const
    {
        return rows(QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ? ORDER BY DianPuId"));
    }
    QStringList listed() const { return column(shopDialog.get(), CADDDianPu::kList, 0); }
    QString typed() const { return control<QLineEdit>(shopDialog.get(), CADDDianPu::kNameEdit)->text(); }
};

// Notes, at the moment the dialog shows a text, which shops the other catalogue dialogs offer.
class SnapshotPrompter final : public Prompter {
public:
    // Takes the place of the fixture's prompter, which records nothing while this object lives.
    // m_previous is declared last, so install() runs once the other members are ready.
    SnapshotPrompter(QWidget* itemDialog, QWidget* keywordDialog)
        : m_item(itemDialog)
        , m_keyword(keywordDialog)
        , m_previous(Prompter::install(this))
    {
    }
    // Puts the earlier prompter back, so this object has to be destroyed before that one.
    ~SnapshotPrompter() override { Prompter::install(m_previous); }
    // Texts pile up, but the two shop lists are overwritten by each text and so show the state at
    // the latest one.
    void inform(const QString& text) override
    {
        shown << text;
        itemShops = shopsOffered(m_item);
        keywordShops = shopsOffered(m_keyword);
    }
    void inform(const QString&, const QString& text) override { inform(text); }
    // Answers no without recording the question, so this prompter does not suit a test that has to
    // confirm something.
    bool confirm(const QString&, const QString&) override { return false; }

    QStringList shown;
    QStringList itemShops;
    QStringList keywordShops;

private:
    static QStringList shopsOffered(QWidget* dialog)
    {
        // The item and keyword dialogs both choose their shop in control 1001.
        static_assert(int(CADDHuoHao::kShopBox) == int(CADDGuanJianZi::kShopBox));
        // One control id serves both dialogs, which holds only as long as the assertion above
        // does.
        return entries(dialog, CADDHuoHao::kShopBox);
    }
    // The dialogs are borrowed and have to outlive this object.
    QWidget* m_item;
    QWidget* m_keyword;
    Prompter* m_previous;
};

TEST_P(ShopDialogTest, AnAddedShopIsKnownEverywhereBeforeTheDialogSaysSo)
{
    addShop(QStringLiteral("旗舰店"));
    load();
    open();
    type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("淘宝专卖店"));
    {
        // The snapshot is taken inside the click. Looking at the boxes afterwards could not tell
        // whether they were filled before or after the text appeared. The block ends its life, and
        // with it the replacement of the fixture's prompter.
        SnapshotPrompter snapshot(itemDialog.get(), keywordDialog.get());
        click(shopDialog.get(), CADDDianPu::kAddButton);
        EXPECT_EQ(snapshot.shown, QStringList{QStringLiteral("添加成功")});
        EXPECT_EQ(snapshot.itemShops, (QStringList{QStringLiteral("旗舰店"), QStringLiteral("淘宝专卖店")}));
        EXPECT_EQ(snapshot.keywordShops, snapshot.itemShops);
    }
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("旗舰店"), QStringLiteral("淘宝专卖店")}));
    EXPECT_EQ(storedShops(), listed());
    // Fatal, because the next check reads the second entry.
    ASSERT_EQ(shopData.arrDianPu.size(), 2);
    // The shop held in memory must carry the id the database gave it, since later changes have to
    // find the same row.
    EXPECT_EQ(shopData.arrDianPu[1].DianPuId,
              idOf(QStringLiteral("SELECT DianPuId FROM DianPu WHERE SortId = ? AND DianPu = '淘宝专卖店'")));
    EXPECT_EQ(keywordData.arrDianPu.size(), 2);
    EXPECT_TRUE(typed().isEmpty());
    // Each of these receivers gets the message exactly once; the number streamed after the check
    // tells which one failed.
    for (R other : {R::ADDRenWu, R::RenWuZhuShou, R::YuLanRenWu, R::ZhuShouRenWu, R::YuLanYuMiao})
        EXPECT_EQ(mainWindow.received(other), QList<int>{WM_DIANPU_ADD}) << int(other);
}

TEST_P(ShopDialogTest, TheEleventhShopIsRefusedBeforeAnyOtherTestOrDatabaseAccess)
{
    for (int i = 1; i <= 10; ++i)
        addShop(QStringLiteral("店铺%1").arg(i));
    load();
    open();
    // One name is new and the other is taken, yet both get the answer about the limit, so the
    // limit is tested before the duplicate. The texts are not cleared between the rounds, hence
    // two of them below.
    for (const QString& name : {QStringLiteral("新店"), QStringLiteral("店铺3")}) {
        type(shopDialog.get(), CADDDianPu::kNameEdit, name);
        click(shopDialog.get(), CADDDianPu::kAddButton);
        EXPECT_EQ(typed(), name);
    }
    EXPECT_EQ(prompter.shown(), QStringList(2, QStringLiteral("限制10个店铺,有特殊需要请联系管理员")));
    EXPECT_EQ(storedShops().size(), 10);
    EXPECT_EQ(listed().size(), 10);
    EXPECT_TRUE(mainWindow.received(R::ADDRenWu).isEmpty());
}

TEST_P(ShopDialogTest, AddingRefusesAnEmptyOrExistingNameButTakesOneThatDiffersInCase)
{
    addShop(QStringLiteral("Flagship"));
    load();
    open();
    // The rows build on each other: the third adds a second shop beside "Flagship", which differs
    // from it only in case.
    const struct {
        QString name;
        QString shown;
        int shopsAfter;
    } cases[] = {
        {QString(), QStringLiteral("请填写要添加的店铺名称"), 1},
        {QStringLiteral("Flagship"), QStringLiteral("店铺已经存在"), 1},
        {QStringLiteral("flagship"), QStringLiteral("添加成功"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompter.clear();
        type(shopDialog.get(), CADDDianPu::kNameEdit, c.name);
        click(shopDialog.get(), CADDDianPu::kAddButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
        EXPECT_EQ(storedShops().size(), c.shopsAfter);
        EXPECT_EQ(listed(), storedShops());
    }
}

TEST_P(ShopDialogTest, ANameIsCutWhileTypedAtTheExactBoundaryAndTheLongestIsStoredWhole)
{
    load();
    open();
    // 21 characters is the longest name kept. One more cuts it to 20, so the 22nd character takes
    // the 21st with it.
    const QString longest(21, u'店');
    const struct {
        QString typed;
        bool pasted;
        QString kept;
        QStringList shown;
    } cases[] = {
        {longest, false, longest, {}},
        {longest + u'铺', false, QString(20, u'店'), {QStringLiteral("店铺字数超限")}},
        {QString(30, u'铺'), true, QString(20, u'铺'), {QStringLiteral("店铺字数超限")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.size());
        prompter.clear();
        auto* edit = control<QLineEdit>(shopDialog.get(), CADDDianPu::kNameEdit);
        edit->clear();
        // Pasting arrives as one change with 30 characters at once, typing as a series of changes.
        // Both must end in the same cut with a single text.
        if (c.pasted)
            edit->insert(c.typed);
        else
            typeInto(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept);
        EXPECT_EQ(prompter.shown(), c.shown);
    }
    type(shopDialog.get(), CADDDianPu::kNameEdit, longest);
    click(shopDialog.get(), CADDDianPu::kAddButton);
    EXPECT_EQ(storedShops(), QStringList{longest});
}

TEST_P(ShopDialogTest, ARenamedShopIsRenamedInEveryDialogAndTheDatabase)
{
    addShop(QStringLiteral("旗舰店"));
    addShop(QStringLiteral("专卖店"));
    load();
    open();
    // Chosen before the renaming, so that the box has a selection which could be lost when its
    // entry changes.
    choose(itemDialog.get(), CADDHuoHao::kShopBox, QStringLiteral("专卖店"));
    // Row 1 is the second shop stored, the one chosen in the item dialog.
    selectRow(shopDialog.get(), CADDDianPu::kList, 1);
    type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("官方店"));
    click(shopDialog.get(), CADDDianPu::kRenameButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    const QStringList now = {QStringLiteral("旗舰店"), QStringLiteral("官方店")};
    EXPECT_EQ(listed(), now);
    EXPECT_EQ(storedShops(), now);
    EXPECT_EQ(shopData.arrDianPu[1].DianPu, QStringLiteral("官方店"));
    EXPECT_EQ(entries(itemDialog.get(), CADDHuoHao::kShopBox), now);
    EXPECT_EQ(entries(keywordDialog.get(), CADDGuanJianZi::kShopBox), now);
    // The renamed shop keeps its place and stays chosen where it was chosen.
    EXPECT_EQ(control<QComboBox>(itemDialog.get(), CADDHuoHao::kShopBox)->currentText(), QStringLiteral("官方店"));
    EXPECT_TRUE(typed().isEmpty());
    EXPECT_EQ(mainWindow.received(R::YuLanYuMiao), QList<int>{WM_DIANPU_UPDATE});
}

TEST_P(ShopDialogTest, RenamingNeedsANameAndASelectedShopAndRefusesAnotherShopsName)
{
    addShop(QStringLiteral("旗舰店"));
    addShop(QStringLiteral("专卖店"));
    load();
    open();
    // A row of -1 stands for no selection. Unlike another shop's name, a shop's own name is
    // accepted and reported as a success, with the stored names unchanged.
    const struct {
        const char* what;
        int row;
        QString name;
        QString shown;
        QStringList stored;
    } cases[] = {
        {"no name",
         0,
         QString(),
         QStringLiteral("请填写要更改为的内容"),
         {QStringLiteral("旗舰店"), QStringLiteral("专卖店")}},
        {"no row",
         -1,
         QStringLiteral("新名"),
         QStringLiteral("请双击选中需要更改的店铺"),
         {QStringLiteral("旗舰店"), QStringLiteral("专卖店")}},
        {"another shop's name",
         0,
         QStringLiteral("专卖店"),
         QStringLiteral("店铺已经存在"),
         {QStringLiteral("旗舰店"), QStringLiteral("专卖店")}},
        {"its own name",
         1,
         QStringLiteral("专卖店"),
         QStringLiteral("修改成功"),
         {QStringLiteral("旗舰店"), QStringLiteral("专卖店")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        // Removes the selection left by the case before; without it the "no row" case would rename
        // that shop.
        control<QTableView>(shopDialog.get(), CADDDianPu::kList)->clearSelection();
        if (c.row >= 0)
            selectRow(shopDialog.get(), CADDDianPu::kList, c.row);
        // Typed after the row is selected, so that the edit holds the name of the case when the
        // button is pressed.
        type(shopDialog.get(), CADDDianPu::kNameEdit, c.name);
        click(shopDialog.get(), CADDDianPu::kRenameButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
        EXPECT_EQ(storedShops(), c.stored);
        EXPECT_EQ(listed(), c.stored);
    }
}

TEST_P(ShopDialogTest, DeletingAsksFirstAndRemovesTheShopEverywhere)
{
    addShop(QStringLiteral("旗舰店"));
    addShop(QStringLiteral("专卖店"));
    load();
    open();
    // Nothing is selected yet, so the dialog asks for a selection and does not get as far as the
    // question.
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要删除的店铺")});

    selectRow(shopDialog.get(), CADDDianPu::kList, 0);
    prompter.clear();
    prompter.scriptAnswer(false);
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{kAsked});
    EXPECT_EQ(storedShops().size(), 2);

    prompter.clear();
    prompter.scriptAnswer(true);
    // The row is not selected again: a declined deletion keeps the selection.
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_EQ(storedShops(), QStringList{QStringLiteral("专卖店")});
    EXPECT_EQ(listed(), storedShops());
    EXPECT_EQ(entries(itemDialog.get(), CADDHuoHao::kShopBox), storedShops());
    EXPECT_EQ(entries(keywordDialog.get(), CADDGuanJianZi::kShopBox), storedShops());
    EXPECT_EQ(mainWindow.received(R::ADDRenWu), QList<int>{WM_DIANPU_DELETE});
}

TEST_P(ShopDialogTest, AShopWithAnItemAddedAfterLoadingCannotBeDeleted)
{
    addShop(QStringLiteral("旗舰店"));
    load();
    open();
    // The item is added through the item dialog, after the shop dialog was filled. Its shop is not
    // chosen here, since only one exists.
    type(itemDialog.get(), CADDHuoHao::kNumberEdit, QStringLiteral("A-100"));
    type(itemDialog.get(), CADDHuoHao::kTitleEdit, QStringLiteral("夏季新款连衣裙"));
    type(itemDialog.get(), CADDHuoHao::kLinkEdit, QStringLiteral("https://item.example.com/1"));
    type(itemDialog.get(), CADDHuoHao::kPriceEdit, QStringLiteral("128"));
    click(itemDialog.get(), CADDHuoHao::kAddButton);
    // Fatal, because without the item the deletion below would have nothing to be refused for.
    ASSERT_EQ(prompter.shown(), QStringList{QStringLiteral("货号添加成功")});

    prompter.clear();
    selectRow(shopDialog.get(), CADDDianPu::kList, 0);
    // The question comes before the test for items, so even a deletion that will be refused needs
    // an answer.
    prompter.scriptAnswer(true);
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("改该店铺下有数据,无法删除只能修改")}));
    EXPECT_EQ(storedShops(), QStringList{QStringLiteral("旗舰店")});
}

TEST_P(ShopDialogTest, TheSelectedRowNamesItsOwnShopWhenTwoShopsShareAName)
{
    // The store refuses a second shop of one name; another tool stored it.
    const qint32 first = addShop(QStringLiteral("旗舰店"));
    const qint32 second =
        idOf(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, '旗舰店') RETURNING DianPuId"));
    load();
    open();
    // Row 1 is the second of the two shops. Finding the row by its name could delete the first one
    // or both, so the check below asks which id is left.
    selectRow(shopDialog.get(), CADDDianPu::kList, 1);
    prompter.scriptAnswer(true);
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    EXPECT_EQ(rows(QStringLiteral("SELECT DianPuId FROM DianPu WHERE SortId = ?")),
              QStringList{QString::number(first)});
    ASSERT_EQ(shopData.arrDianPu.size(), 1);
    EXPECT_EQ(shopData.arrDianPu[0].DianPuId, first);
    EXPECT_NE(first, second);
}

TEST_P(ShopDialogTest, EnterDoesNothingAndEscapeOnlyHides)
{
    load();
    open();
    type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("旗舰店"));
    // Return in a Qt dialog normally presses the default button, which here could add the shop
    // just typed. The test holds that it neither adds nor closes.
    QTest::keyClick(control<QLineEdit>(shopDialog.get(), CADDDianPu::kNameEdit), Qt::Key_Return);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(storedShops().isEmpty());
    EXPECT_TRUE(shopDialog->isVisible());
    QTest::keyClick(shopDialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(shopDialog->isVisible());
    // Hiding keeps the typed text, since the dialog and its controls live on.
    EXPECT_EQ(typed(), QStringLiteral("旗舰店"));
    shopDialog->show();
    EXPECT_EQ(listed(), QStringList{});
}

TEST_P(ShopDialogTest, AShopRenamedByAnotherClientIsNotRenamedAgainAndTheListShowsItsNameNow)
{
    addShop(QStringLiteral("旗舰店"));
    load();
    open();
    // Written straight to the database after load(), so the dialog still holds the old name when
    // it tries to rename.
    rows(QStringLiteral("UPDATE DianPu SET DianPu = '别人改的店' WHERE SortId = ?"));
    selectRow(shopDialog.get(), CADDDianPu::kList, 0);
    type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("官方店"));
    click(shopDialog.get(), CADDDianPu::kRenameButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("该记录已被其他客户端修改,已为您更新为最新内容")});
    EXPECT_EQ(storedShops(), QStringList{QStringLiteral("别人改的店")});
    // The refusal also brings the dialog's list and the item dialog's box up to the stored name,
    // while the name typed by the user stays in the edit.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("别人改的店")});
    EXPECT_EQ(entries(itemDialog.get(), CADDHuoHao::kShopBox), QStringList{QStringLiteral("别人改的店")});
    EXPECT_EQ(typed(), QStringLiteral("官方店"));
}

TEST_P(ShopDialogTest, TheDatabaseRefusesWithTheDialogsOwnWordsWhatOtherClientsStoredBehindItsCopy)
{
    // Stores one shop fewer than the limit, so by the dialog's own copy another shop would still
    // fit.
    for (int i = 1; i < kShopPositions; ++i)
        addShop(QStringLiteral("店%1").arg(i));
    load();
    open();
    // Another client's tenth shop, not heard of yet.
    rows(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, '别人的店')"));
    // The name is both beyond the limit and already stored, but the copy knows neither. The
    // refusal therefore comes from the database, which also answers with the limit first.
    type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("别人的店"));
    click(shopDialog.get(), CADDDianPu::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("限制10个店铺,有特殊需要请联系管理员")});

    prompter.clear();
    selectRow(shopDialog.get(), CADDDianPu::kList, 0);
    // Renames with the text still in the edit from the refused addition. The copy has no shop of
    // that name, so this refusal too rests on what the database holds.
    click(shopDialog.get(), CADDDianPu::kRenameButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("店铺已经存在")});
    EXPECT_EQ(storedShops().size(), kShopPositions);
    // These refusals do not bring the other client's shop into the list, which stays one short of
    // what is stored.
    EXPECT_EQ(listed().size(), kShopPositions - 1);
    EXPECT_EQ(typed(), QStringLiteral("别人的店"));
}

QUORVANE_ON_EVERY_BACKEND(ShopDialogTest);

} // namespace
