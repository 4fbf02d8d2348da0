/*
 * Works the item dialog through its real widgets and checks each action where it leaves a trace:
 * the prompts shown, the rows in the database, the dialog's own list and form, and the data and
 * messages that reach other windows. SetUp stores two shops and three items; a test may add more,
 * then calls load and open before it touches a control. What is stored before load appears in the
 * lists as loaded data, while later changes must reach the open dialogs by themselves. The
 * prompter collects texts in order until it is cleared, so a comparison covers everything shown
 * since the last clear.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using R = Receiver;

const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");

class ItemDialogTest : public CatalogueTest {
protected:
    // The base set-up has to run first, since the add helpers need what it prepares. shopA is
    // added before shopB and is therefore the shop chosen when the dialog opens; most tests rely
    // on that and never choose a shop.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        shopA = addShop(QStringLiteral("旗舰店"));
        shopB = addShop(QStringLiteral("专卖店"));
        itemA1 = addItem(shopA, QStringLiteral("A-100"));
        itemA2 = addItem(shopA, QStringLiteral("A-200"));
        itemB1 = addItem(shopB, QStringLiteral("B-100"));
    }

    QWidget* dialog() const { return itemDialog.get(); }
    // Column 2 of the list holds the item number; the tests below read the id from column 0, the
    // shop name from column 1 and the price from column 3.
    QStringList numbers() const { return column(dialog(), CADDHuoHao::kList, 2); }
    // Reads the numbers straight from the table, independent of what the dialog shows. The shop id
    // goes in through %1, while the question mark stays a query parameter for rows to bind.
    // Ordering by id gives the oldest item first, the reverse of a freshly loaded list.
    QStringList storedNumbers(qint32 shop) const
    {
        return rows(
            QStringLiteral("SELECT HuoHao FROM HuoHao WHERE SortId = ? AND DianPuId = %1 ORDER BY HuoHaoId").arg(shop));
    }
    // Typing replaces what a field held, so an empty argument empties the field. The shop choice
    // is left as it is.
    void fill(const QString& number, const QString& title, const QString& link, const QString& price)
    {
        type(dialog(), CADDHuoHao::kNumberEdit, number);
        type(dialog(), CADDHuoHao::kTitleEdit, title);
        type(dialog(), CADDHuoHao::kLinkEdit, link);
        type(dialog(), CADDHuoHao::kPriceEdit, price);
    }
    // Returns the four texts in the order in which fill takes them, so that a list of inputs can
    // be compared directly with what the form holds afterwards.
    QStringList form() const
    {
        QStringList texts;
        for (int id : {CADDHuoHao::kNumberEdit, CADDHuoHao::kTitleEdit, CADDHuoHao::kLinkEdit, CADDHuoHao::kPriceEdit})
            texts << control<QLineEdit>(dialog(), id)->text();
        return texts;
    }

    qint32 shopA = 0, shopB = 0, itemA1 = 0, itemA2 = 0, itemB1 = 0;
};

TEST_P(ItemDialogTest, AnAddedItemIsStoredListedAtTheEndAndKnownToTheOtherWindows)
{
    load();
    open();
    // Loaded items come newest first. An item added later goes to the end instead, which is why
    // the list further down reads A-200, A-100, A-300.
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("A-200"), QStringLiteral("A-100")}));
    fill(QStringLiteral("A-300"), QStringLiteral("秋季新款风衣"), QStringLiteral("https://item.example.com/3"),
         QStringLiteral("268"));
    QTest::keyClick(control<QLineEdit>(dialog(), CADDHuoHao::kPriceEdit), Qt::Key_Return); // Enter presses "添加"
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("货号添加成功")});
    EXPECT_EQ(storedNumbers(shopA),
              (QStringList{QStringLiteral("A-100"), QStringLiteral("A-200"), QStringLiteral("A-300")}));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("A-200"), QStringLiteral("A-100"), QStringLiteral("A-300")}));
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 1), QStringList(3, QStringLiteral("旗舰店")));
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 3).last(), QStringLiteral("268"));
    // A successful add resets the form; the price goes back to "0", not to an empty text.
    EXPECT_EQ(form(), (QStringList{QString(), QString(), QString(), QStringLiteral("0")}));
    // The keyword dialog's item box runs oldest first, so it matches the stored order and not the
    // order of this dialog's list.
    EXPECT_EQ(entries(keywordDialog.get(), CADDGuanJianZi::kItemBox), storedNumbers(shopA));
    // Three seeded items and the new one: the collections hold the items of both shops, not just
    // those of the chosen one.
    EXPECT_EQ(shopData.arrHuoHao.size(), 4);
    EXPECT_EQ(keywordData.arrHuoHao.size(), 4);
    // Comparing whole lists proves that each window got the message exactly once and no other
    // message with it. The number printed on failure tells which receiver was wrong.
    for (R other : {R::RenWuZhuShou, R::YuLanRenWu, R::ADDRenWu, R::ZhuShouRenWu})
        EXPECT_EQ(mainWindow.received(other), QList<int>{WM_HUOHAO_ADD}) << int(other);
}

TEST_P(ItemDialogTest, AnIncompleteFormIsRefusedAtItsFirstGapAndKept)
{
    load();
    open();
    const QString link = QStringLiteral("https://item.example.com/9");
    // Each case leaves one gap and fills the other fields, so the prompt can be traced to that
    // field alone. An empty price is treated like "0" and gets the same prompt.
    const struct {
        QStringList fields;
        QString shown;
    } cases[] = {
        {{QString(), QStringLiteral("标题"), link, QStringLiteral("1")}, QStringLiteral("货号不能为空")},
        {{QStringLiteral("N-1"), QString(), link, QStringLiteral("1")}, QStringLiteral("标题不能为空")},
        {{QStringLiteral("N-1"), QStringLiteral("标题"), QString(), QStringLiteral("1")},
         QStringLiteral("连接不能为空")},
        {{QStringLiteral("N-1"), QStringLiteral("标题"), link, QStringLiteral("0")}, QStringLiteral("价格不能为0")},
        {{QStringLiteral("N-1"), QStringLiteral("标题"), link, QString()}, QStringLiteral("价格不能为0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        prompter.clear();
        fill(c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        click(dialog(), CADDHuoHao::kAddButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
        // A refusal must not tidy up the input: even the empty price stays empty and does not turn
        // into "0".
        EXPECT_EQ(form(), c.fields);
    }
    EXPECT_EQ(storedNumbers(shopA).size(), 2);
}

TEST_P(ItemDialogTest, APriceTakesDigitsOnly)
{
    load();
    open();
    // The letter, the point and the minus sign are dropped one by one and the digits around them
    // stay, so "12a.5-3" becomes 1253.
    type(dialog(), CADDHuoHao::kPriceEdit, QStringLiteral("12a.5-3"));
    EXPECT_EQ(control<QLineEdit>(dialog(), CADDHuoHao::kPriceEdit)->text(), QStringLiteral("1253"));
    // Eleven nines are typed and nine are kept. The largest price that can be entered is thus
    // 999999999, which still fits a signed 32-bit integer; ten nines would not.
    type(dialog(), CADDHuoHao::kPriceEdit, QStringLiteral("99999999999"));
    EXPECT_EQ(control<QLineEdit>(dialog(), CADDHuoHao::kPriceEdit)->text(), QStringLiteral("999999999"));
}

TEST_P(ItemDialogTest, AnItemNumberIsRefusedTwiceInOneShopButTakenInAnother)
{
    load();
    open();
    fill(QStringLiteral("A-100"), QStringLiteral("标题"), QStringLiteral("https://a"), QStringLiteral("5"));
    click(dialog(), CADDHuoHao::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("本店铺下【A-100】已存在,请添加新的货号")});
    // The refused form is still filled, and choosing another shop does not clear it. The second
    // attempt therefore presses the button again without typing anything.
    EXPECT_EQ(form().first(), QStringLiteral("A-100"));
    choose(dialog(), CADDHuoHao::kShopBox, QStringLiteral("专卖店"));
    prompter.clear();
    click(dialog(), CADDHuoHao::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("货号添加成功")});
    EXPECT_EQ(storedNumbers(shopB), (QStringList{QStringLiteral("B-100"), QStringLiteral("A-100")}));
}

TEST_P(ItemDialogTest, EachFieldIsCutAtItsExactBoundaryAndItsLongestTextIsStoredWhole)
{
    load();
    open();
    // The longest text each field keeps whole, counted in QString characters. One character more
    // does not cut back to this length but to one below it.
    const struct {
        int id;
        int longest;
        QString warning;
    } fields[] = {
        {CADDHuoHao::kNumberEdit, 39, QStringLiteral("货号不要超过字节")},
        {CADDHuoHao::kTitleEdit, 61, QStringLiteral("标题不要超过字节")},
        {CADDHuoHao::kLinkEdit, 299, QStringLiteral("连接不要超过字节")},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.id);
        auto* edit = control<QLineEdit>(dialog(), f.id);
        // Drops the warning of the previous field, so that the emptiness check below speaks for
        // this field only.
        prompter.clear();
        type(dialog(), f.id, QString(f.longest, u'x'));
        EXPECT_EQ(edit->text().size(), f.longest);
        EXPECT_TRUE(prompter.shown().isEmpty());
        // Adds one character to the full field. For the item number this makes 40, which is cut to
        // 38: the new character goes and the last x with it, so only x's remain.
        typeInto(edit, QStringLiteral("货"));
        EXPECT_EQ(edit->text(), QString(f.longest - 1, u'x'));
        EXPECT_EQ(prompter.shown(), QStringList{f.warning});
        // Puts a text of full length back after the cut, so that the add below stores all three
        // fields at their limit. The y's tell it from the x's used before.
        edit->setText(QString(f.longest, u'y'));
    }
    // Without a price other than 0 the add would be refused and nothing would be stored.
    type(dialog(), CADDHuoHao::kPriceEdit, QStringLiteral("9"));
    prompter.clear();
    click(dialog(), CADDHuoHao::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("货号添加成功")});
    // Joins the three columns into one text so that a single comparison covers them. Descending
    // ids put the item just added first, ahead of the three seeded ones.
    EXPECT_EQ(rows(QStringLiteral("SELECT HuoHao || '|' || BianTi || '|' || LianJie FROM HuoHao WHERE SortId = ? "
                                  "ORDER BY HuoHaoId DESC"))
                  .first(),
              QString(39, u'y') + u'|' + QString(61, u'y') + u'|' + QString(299, u'y'));
}

TEST_P(ItemDialogTest, SwitchingTheShopListsOnlyItsItemsTheLastFirst)
{
    // Added before load, so it counts as loaded data and heads the list; an item added through the
    // dialog would stand at the end.
    addItem(shopA, QStringLiteral("A-300"));
    load();
    open();
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("A-300"), QStringLiteral("A-200"), QStringLiteral("A-100")}));
    choose(dialog(), CADDHuoHao::kShopBox, QStringLiteral("专卖店"));
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("B-100")});
    // The id proves that the row is the seeded item itself and not merely one with the same
    // number.
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 0), QStringList{QString::number(itemB1)});
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 1), QStringList{QStringLiteral("专卖店")});
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 3), QStringList{QStringLiteral("128")});
}

TEST_P(ItemDialogTest, ADoubleClickLoadsTheItemIntoTheForm)
{
    load();
    open();
    // Row 1 is A-100, because the list starts with the newest item.
    doubleClickRow(dialog(), CADDHuoHao::kList, 1);
    EXPECT_EQ(form(), (QStringList{QStringLiteral("A-100"), QStringLiteral("夏季新款连衣裙"),
                                   QStringLiteral("https://item.example.com/1"), QStringLiteral("128")}));
    auto* view = control<QTableView>(dialog(), CADDHuoHao::kList);
    // A point just above the lower edge of the viewport, under the two rows, so the double click
    // meets no item and the dialog asks for one. The prompter was not cleared before, so the
    // single prompt also shows that the double click on a real row raised none.
    const QPoint below(10, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要查看的货号")});
}

TEST_P(ItemDialogTest, ChangingAnItemNeedsARowAndNewValues)
{
    load();
    open();
    // A complete form is not enough to change an item: without a double-clicked row the dialog
    // does not know which one is meant.
    fill(QStringLiteral("A-100"), QStringLiteral("标题"), QStringLiteral("https://a"), QStringLiteral("5"));
    click(dialog(), CADDHuoHao::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要修改的货号")});

    doubleClickRow(dialog(), CADDHuoHao::kList, 1);
    prompter.clear();
    // The form still holds exactly the values just loaded, and this is answered with the same
    // prompt as a duplicate number.
    click(dialog(), CADDHuoHao::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("本店铺下【A-100】已存在,请添加新的货号")});

    // A new price alone makes the change acceptable, although the item keeps its own number A-100.
    type(dialog(), CADDHuoHao::kPriceEdit, QStringLiteral("99"));
    prompter.clear();
    click(dialog(), CADDHuoHao::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(rows(QStringLiteral("SELECT BenJin FROM HuoHao WHERE SortId = ? AND HuoHaoId = %1").arg(itemA1)),
              QStringList{QStringLiteral("99")});
    // The changed item stays in row 1; a change does not move it to the end as an add would.
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 3), (QStringList{QStringLiteral("128"), QStringLiteral("99")}));
    EXPECT_EQ(form(), (QStringList{QString(), QString(), QString(), QStringLiteral("0")}));
    // The collection is ordered oldest first, so A-100 is at index 0 here but in row 1 of the
    // list.
    EXPECT_EQ(shopData.arrHuoHao[0].BenJin, 99);
    EXPECT_EQ(mainWindow.received(R::ADDRenWu), QList<int>{WM_HUOHAO_UPDATE});
}

TEST_P(ItemDialogTest, AnItemCannotTakeTheNumberOfAnotherItemOfItsShop)
{
    load();
    open();
    doubleClickRow(dialog(), CADDHuoHao::kList, 1);
    type(dialog(), CADDHuoHao::kNumberEdit, QStringLiteral("A-200"));
    // The price is changed too, so the form differs from the stored item in more than its number
    // and the refusal is due to the taken number.
    type(dialog(), CADDHuoHao::kPriceEdit, QStringLiteral("99"));
    prompter.clear();
    click(dialog(), CADDHuoHao::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("本店铺下【A-200】已存在,请添加新的货号")});
    EXPECT_EQ(storedNumbers(shopA), (QStringList{QStringLiteral("A-100"), QStringLiteral("A-200")}));
    EXPECT_EQ(form().first(), QStringLiteral("A-200"));
    // A refused change must stay inside the dialog: no window is told of an update.
    EXPECT_TRUE(mainWindow.received(R::ADDRenWu).isEmpty());
}

TEST_P(ItemDialogTest, AnItemWithAKeywordAddedAfterLoadingCannotBeDeletedAnotherCan)
{
    load();
    open();
    // The keyword is added through the other dialog after loading. The item dialog can refuse the
    // deletion only if it learns of keywords that were not there when it was filled.
    choose(keywordDialog.get(), CADDGuanJianZi::kItemBox, QStringLiteral("A-200"));
    type(keywordDialog.get(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("连衣裙 夏"));
    click(keywordDialog.get(), CADDGuanJianZi::kAddButton);
    ASSERT_EQ(prompter.shown(), QStringList{QStringLiteral("添加成功")});

    prompter.clear();
    // With no row selected, the request to pick one comes without the question that precedes a
    // real deletion.
    click(dialog(), CADDHuoHao::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要删除的货号")});
    // Row 0 is A-200, which has the keyword and stays, so row 1 is still A-100 on the second pass.
    // Had the first deletion gone through, the rows would have moved up.
    for (int row : {0, 1}) {
        selectRow(dialog(), CADDHuoHao::kList, row);
        prompter.clear();
        // The question appears while the click is being handled, so its answer has to be prepared
        // beforehand.
        prompter.scriptAnswer(true);
        click(dialog(), CADDHuoHao::kDeleteButton);
    }
    // Each pass clears the prompter, so these are the prompts for A-100 only. The refusal for
    // A-200 is checked by the repeated attempt below.
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_EQ(storedNumbers(shopA), QStringList{QStringLiteral("A-200")});
    EXPECT_EQ(numbers(), QStringList{QStringLiteral("A-200")});
    EXPECT_EQ(entries(keywordDialog.get(), CADDGuanJianZi::kItemBox), QStringList{QStringLiteral("A-200")});
    selectRow(dialog(), CADDHuoHao::kList, 0);
    prompter.clear();
    prompter.scriptAnswer(true);
    click(dialog(), CADDHuoHao::kDeleteButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("该货号下有数据,无法删除只能修改")}));
    EXPECT_EQ(storedNumbers(shopA), QStringList{QStringLiteral("A-200")});
}

TEST_P(ItemDialogTest, AFailedAddSaysSoAndKeepsTheForm)
{
    load();
    open();
    // Removes the table after loading: the dialog still shows its two items, but the insert has to
    // fail.
    execute(QStringLiteral("DROP TABLE HuoHao"));
    const QStringList typed = {QStringLiteral("A-300"), QStringLiteral("秋季新款风衣"),
                               QStringLiteral("https://item.example.com/3"), QStringLiteral("268")};
    fill(typed[0], typed[1], typed[2], typed[3]);
    click(dialog(), CADDHuoHao::kAddButton);
    // Other prompts may come before the dialog's own, so only the last is compared. The assertion
    // stops the test first if there is none, since last() needs a list that is not empty.
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().last(), QStringLiteral("货号添加失败"));
    EXPECT_EQ(form(), typed);
    EXPECT_EQ(numbers().size(), 2);
}

TEST_P(ItemDialogTest, TheShopChoiceStaysOnItsShopThroughRenamesAndDeletionsOfShops)
{
    const qint32 shopC = addShop(QStringLiteral("折扣店"));
    addItem(shopC, QStringLiteral("C-100"));
    const qint32 shopD = addShop(QStringLiteral("新开店"));
    load();
    open();
    choose(dialog(), CADDHuoHao::kShopBox, QStringLiteral("折扣店"));
    // A copy, so that it still describes the shop under its old name once the collection is
    // updated. Index 2 is the third shop added.
    const CDianPu discount = shopData.arrDianPu[2];
    // The rename goes directly to the database class and not through a dialog; the open dialog has
    // to follow all the same. The chosen shop is neither first nor last, so a choice that fell
    // back to either end would show.
    CShuJuKu().UpdateDianPu(discount, QStringLiteral("清仓店"));
    EXPECT_EQ(entries(dialog(), CADDHuoHao::kShopBox),
              (QStringList{QStringLiteral("旗舰店"), QStringLiteral("专卖店"), QStringLiteral("清仓店"),
                           QStringLiteral("新开店")}));
    EXPECT_EQ(control<QComboBox>(dialog(), CADDHuoHao::kShopBox)->currentText(), QStringLiteral("清仓店"));
    EXPECT_EQ(column(dialog(), CADDHuoHao::kList, 1), QStringList{QStringLiteral("清仓店")});

    choose(dialog(), CADDHuoHao::kShopBox, QStringLiteral("新开店"));
    const CDianPu opened = shopData.arrDianPu[3];
    CShuJuKu().DeleteDianPu(opened);
    // The chosen shop went; the first shop is chosen and its items are listed.
    EXPECT_EQ(control<QComboBox>(dialog(), CADDHuoHao::kShopBox)->currentText(), QStringLiteral("旗舰店"));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("A-200"), QStringLiteral("A-100")}));
    // Four shops less the deleted one: the item dialog's data shrinks along with its shop box.
    EXPECT_EQ(itemData.arrDianPu.size(), 3);
    EXPECT_NE(shopD, shopC);
}

TEST_P(ItemDialogTest, ShowingTheDialogAgainChoosesTheFirstShopAndListsItsItems)
{
    load();
    open();
    choose(dialog(), CADDHuoHao::kShopBox, QStringLiteral("专卖店"));
    // Hiding does not preserve the choice. Showing the dialog starts again with the first shop,
    // and the list must be refilled to match the box.
    dialog()->hide();
    dialog()->show();
    EXPECT_EQ(control<QComboBox>(dialog(), CADDHuoHao::kShopBox)->currentText(), QStringLiteral("旗舰店"));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("A-200"), QStringLiteral("A-100")}));
}

// TEST_P only describes tests; without an instantiation for the suite none of them would run.
QUORVANE_ON_EVERY_BACKEND(ItemDialogTest);

} // namespace
