/*
 * Works the keyword dialog the way a user does and compares its list, its boxes and the stored
 * rows after each action. A keyword belongs to an item and an item to a shop, so a choice in the
 * shop box refills the item box, which in turn decides what is listed. Most tests call seed, load
 * and open in that order; two leave seed out, because they need no data at all or a shop without
 * items. Several tests change data behind the open dialog, through the fixture, the database class
 * or another dialog, and expect it to keep up.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <QTest>

namespace {

using R = Receiver;

const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");

class KeywordDialogTest : public CatalogueTest {
protected:
    // Two shops; the first has two items, the first with two keywords, one of them used by
    // a task; the second item has one keyword, the second shop one item with none.
    void seed()
    {
        shopA = addShop(QStringLiteral("旗舰店"));
        shopB = addShop(QStringLiteral("专卖店"));
        itemA1 = addItem(shopA, QStringLiteral("A-100"));
        itemA2 = addItem(shopA, QStringLiteral("A-200"));
        addItem(shopB, QStringLiteral("B-100"));
        // The two keywords of A-100 are listed in reverse, so in the tests row 0 is longSkirt and
        // row 1 is summer.
        summer = addKeyword(itemA1, QStringLiteral("连衣裙 夏"));
        longSkirt = addKeyword(itemA1, QStringLiteral("长裙"));
        coat = addKeyword(itemA2, QStringLiteral("风衣"));
        // Only summer is used by a task. The other two can be deleted until a test adds a task for
        // them.
        addTask(shopA, itemA1, summer);
    }

    QWidget* dialog() const { return keywordDialog.get(); }
    // Column 3 holds the keyword itself; the tests read the id from column 0, the shop from column
    // 1 and the item number from column 2.
    QStringList listed() const { return column(dialog(), CADDGuanJianZi::kList, 3); }
    QString typed() const { return control<QLineEdit>(dialog(), CADDGuanJianZi::kKeywordEdit)->text(); }
    // Gives the keywords of one item as stored, oldest first. The item id is placed into the text
    // through %1 and the remaining question mark is bound by rows.
    QStringList stored(qint32 item) const
    {
        return rows(
            QStringLiteral("SELECT GuanJianZi FROM GuanJianZi WHERE SortId = ? AND HuoHaoId = %1 ORDER BY GuanJianZiId")
                .arg(item));
    }

    qint32 shopA = 0, shopB = 0, itemA1 = 0, itemA2 = 0, summer = 0, longSkirt = 0, coat = 0;
};

TEST_P(KeywordDialogTest, TheChosenItemsKeywordsAreListedTheLastFirst)
{
    seed();
    load();
    open();
    EXPECT_EQ(entries(dialog(), CADDGuanJianZi::kShopBox),
              (QStringList{QStringLiteral("旗舰店"), QStringLiteral("专卖店")}));
    // Only the items of the chosen shop are offered; B-100 appears once the second shop is chosen.
    EXPECT_EQ(entries(dialog(), CADDGuanJianZi::kItemBox),
              (QStringList{QStringLiteral("A-100"), QStringLiteral("A-200")}));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("长裙"), QStringLiteral("连衣裙 夏")}));
    EXPECT_EQ(column(dialog(), CADDGuanJianZi::kList, 0),
              (QStringList{QString::number(longSkirt), QString::number(summer)}));
    EXPECT_EQ(column(dialog(), CADDGuanJianZi::kList, 1), QStringList(2, QStringLiteral("旗舰店")));
    EXPECT_EQ(column(dialog(), CADDGuanJianZi::kList, 2), QStringList(2, QStringLiteral("A-100")));
    choose(dialog(), CADDGuanJianZi::kItemBox, QStringLiteral("A-200"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("风衣")});
    // A new shop refills the item box and with it the list. B-100 has no keywords, so the rows of
    // A-200 must not be left standing.
    choose(dialog(), CADDGuanJianZi::kShopBox, QStringLiteral("专卖店"));
    EXPECT_EQ(entries(dialog(), CADDGuanJianZi::kItemBox), QStringList{QStringLiteral("B-100")});
    EXPECT_TRUE(listed().isEmpty());
}

TEST_P(KeywordDialogTest, AnAddedKeywordIsStoredListedAtTheEndAndKnownToTheOtherWindows)
{
    seed();
    load();
    open();
    type(dialog(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("碎花裙"));
    QTest::keyClick(control<QLineEdit>(dialog(), CADDGuanJianZi::kKeywordEdit), Qt::Key_Return); // Enter presses "添加"
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("添加成功")});
    // Loaded keywords stand newest first, but a new one is appended, so the list order differs
    // from the stored order below.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("长裙"), QStringLiteral("连衣裙 夏"), QStringLiteral("碎花裙")}));
    EXPECT_EQ(stored(itemA1),
              (QStringList{QStringLiteral("连衣裙 夏"), QStringLiteral("长裙"), QStringLiteral("碎花裙")}));
    EXPECT_TRUE(typed().isEmpty());
    // Three seeded keywords, counted over both items, and the new one.
    EXPECT_EQ(itemData.arrGuanJianZi.size(), 4);
    for (R other : {R::YuLanRenWu, R::RenWuZhuShou, R::ADDRenWu, R::ZhuShouRenWu})
        EXPECT_EQ(mainWindow.received(other), QList<int>{WM_GUANJIANZI_ADD}) << int(other);
}

TEST_P(KeywordDialogTest, AKeywordIsRefusedTwiceForOneItemButTakenForAnother)
{
    seed();
    load();
    open();
    // The cases run in order in one open dialog. The same text 长裙 is refused for A-100, which has
    // it already, and accepted for A-200, so a keyword needs to be new only within its item.
    const struct {
        QString item;
        QString keyword;
        QString shown;
    } cases[] = {
        {QStringLiteral("A-100"), QString(), QStringLiteral("请填写需要添加的关键字")},
        {QStringLiteral("A-100"), QStringLiteral("长裙"), QStringLiteral("该货号下【长裙】已存在,请添加新的关键字")},
        {QStringLiteral("A-200"), QStringLiteral("长裙"), QStringLiteral("添加成功")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        prompter.clear();
        choose(dialog(), CADDGuanJianZi::kItemBox, c.item);
        type(dialog(), CADDGuanJianZi::kKeywordEdit, c.keyword);
        click(dialog(), CADDGuanJianZi::kAddButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
    }
    // The two refusals stored nothing: A-100 still has just its seeded keywords.
    EXPECT_EQ(stored(itemA1), (QStringList{QStringLiteral("连衣裙 夏"), QStringLiteral("长裙")}));
    EXPECT_EQ(stored(itemA2), (QStringList{QStringLiteral("风衣"), QStringLiteral("长裙")}));
}

TEST_P(KeywordDialogTest, WithoutAShopOrAnItemAKeywordIsRefused)
{
    // Nothing is seeded, so both boxes are empty and the first click fails for want of a shop.
    load();
    open();
    type(dialog(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("连衣裙"));
    click(dialog(), CADDGuanJianZi::kAddButton);
    // Added while the dialog is open: the shop box takes it in and chooses it. It has no items, so
    // the next click gets one step further and asks for an item.
    addShop(QStringLiteral("旗舰店"));
    EXPECT_EQ(control<QComboBox>(dialog(), CADDGuanJianZi::kShopBox)->currentText(), QStringLiteral("旗舰店"));
    click(dialog(), CADDGuanJianZi::kAddButton);
    // The prompter is not cleared between the two clicks, so the order of the prompts shows that
    // the shop is checked before the item.
    EXPECT_EQ(prompter.shown(), (QStringList{QStringLiteral("请先选择店铺"), QStringLiteral("请先选择货号")}));
    EXPECT_EQ(typed(), QStringLiteral("连衣裙"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT GuanJianZi FROM GuanJianZi WHERE SortId = ?")).isEmpty());
}

TEST_P(KeywordDialogTest, AKeywordIsCutAtItsExactBoundaryAndItsLongestIsStoredWhole)
{
    seed();
    load();
    open();
    // Chinese characters take three bytes each in UTF-8, yet 61 of them are kept: the limit counts
    // characters, although the warning speaks of bytes.
    const QString longest(61, u'词');
    type(dialog(), CADDGuanJianZi::kKeywordEdit, longest);
    EXPECT_EQ(typed(), longest);
    EXPECT_TRUE(prompter.shown().isEmpty());
    // The 62nd character cuts the text to 60, so the last of the accepted characters is lost as
    // well.
    typeInto(control<QLineEdit>(dialog(), CADDGuanJianZi::kKeywordEdit), QStringLiteral("多"));
    EXPECT_EQ(typed(), QString(60, u'词'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("不要超过字节上限")});
    // Typed anew, because the cut left only 60 characters and the stored text is to be the longest
    // possible.
    type(dialog(), CADDGuanJianZi::kKeywordEdit, longest);
    click(dialog(), CADDGuanJianZi::kAddButton);
    EXPECT_EQ(stored(itemA1).last(), longest);
}

TEST_P(KeywordDialogTest, AChangedKeywordKeepsItsRowAndMayTakeAnotherKeywordsText)
{
    seed();
    load();
    open();
    type(dialog(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("半身裙"));
    // The text is there but no row is selected; with a row selected and no text, the dialog asks
    // for the text instead.
    click(dialog(), CADDGuanJianZi::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请选中需要修改的关键字")});
    selectRow(dialog(), CADDGuanJianZi::kList, 0);
    type(dialog(), CADDGuanJianZi::kKeywordEdit, QString());
    prompter.clear();
    click(dialog(), CADDGuanJianZi::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请填写要更改为的内容")});

    // This is the text of the other keyword of A-100. An add would be refused here, but a change
    // is allowed and leaves two rows that read the same.
    type(dialog(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("连衣裙 夏"));
    prompter.clear();
    click(dialog(), CADDGuanJianZi::kChangeButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(listed(), QStringList(2, QStringLiteral("连衣裙 夏")));
    // With equal texts only the ids tell the rows apart. They are unchanged and in the same order,
    // so the row was updated in place and not replaced.
    EXPECT_EQ(column(dialog(), CADDGuanJianZi::kList, 0),
              (QStringList{QString::number(longSkirt), QString::number(summer)}));
    EXPECT_EQ(stored(itemA1), QStringList(2, QStringLiteral("连衣裙 夏")));
    EXPECT_TRUE(typed().isEmpty());
    EXPECT_EQ(mainWindow.received(R::ADDRenWu), QList<int>{WM_GUANJIANZI_UPDATE});

    // Of two rows that read the same, the selected one is the one deleted.
    selectRow(dialog(), CADDGuanJianZi::kList, 0);
    prompter.scriptAnswer(true);
    click(dialog(), CADDGuanJianZi::kDeleteButton);
    // Ids are compared because the texts could not show which row went. Row 0 was longSkirt, which
    // no task uses, so summer must be the one that remains.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT GuanJianZiId FROM GuanJianZi WHERE SortId = ? AND HuoHaoId = %1").arg(itemA1)),
        QStringList{QString::number(summer)});
}

TEST_P(KeywordDialogTest, AKeywordUsedByATaskAddedAfterLoadingCannotBeDeleted)
{
    seed();
    load();
    open();
    click(dialog(), CADDGuanJianZi::kDeleteButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请选中需要删除的关键字")});
    // longSkirt was free when the dialog was filled. The refusal for row 0 therefore depends on
    // the dialog learning of this task afterwards.
    addTask(shopA, itemA1, longSkirt);
    // Row 0 is blocked by the task just added and row 1 by the seeded one. Neither deletion
    // succeeds, so the row numbers stay valid.
    for (int row : {0, 1}) {
        selectRow(dialog(), CADDGuanJianZi::kList, row);
        prompter.clear();
        prompter.scriptAnswer(true);
        click(dialog(), CADDGuanJianZi::kDeleteButton);
        // The question comes first and is answered with yes; the refusal follows only then.
        EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("该关键字下有任务,无法删除只能修改")}));
    }
    // The keyword of A-200 has no task, which shows that tasks block only the keyword they use and
    // not the others of the shop.
    choose(dialog(), CADDGuanJianZi::kItemBox, QStringLiteral("A-200"));
    selectRow(dialog(), CADDGuanJianZi::kList, 0);
    prompter.clear();
    prompter.scriptAnswer(true);
    click(dialog(), CADDGuanJianZi::kDeleteButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("删除成功")}));
    EXPECT_TRUE(stored(itemA2).isEmpty());
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(stored(itemA1).size(), 2);
}

TEST_P(KeywordDialogTest, ADoubleClickPutsTheKeywordIntoTheBox)
{
    seed();
    load();
    open();
    doubleClickRow(dialog(), CADDGuanJianZi::kList, 1);
    EXPECT_EQ(typed(), QStringLiteral("连衣裙 夏"));
    auto* view = control<QTableView>(dialog(), CADDGuanJianZi::kList);
    // Lies near the bottom of the viewport, clear of the two rows, so no keyword is hit. That just
    // one prompt was collected also shows that the first double click gave none.
    const QPoint below(10, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请双击选中需要查看的关键字")});
}

TEST_P(KeywordDialogTest, TheItemChoiceFollowsItsItemThroughChangesAndDeletions)
{
    seed();
    const qint32 itemA3 = addItem(shopA, QStringLiteral("A-300"));
    load();
    open();
    // Two copies are needed, since the update takes the item as it was and as it should be. Index
    // 0 is A-100, the item chosen on opening.
    CHuoHao renamed = keywordData.arrHuoHao[0];
    const CHuoHao old = renamed;
    renamed.HuoHao = QStringLiteral("A-101");
    CShuJuKu().UpdateHuoHao(old, renamed);
    EXPECT_EQ(entries(dialog(), CADDGuanJianZi::kItemBox),
              (QStringList{QStringLiteral("A-101"), QStringLiteral("A-200"), QStringLiteral("A-300")}));
    EXPECT_EQ(control<QComboBox>(dialog(), CADDGuanJianZi::kItemBox)->currentText(), QStringLiteral("A-101"));
    // The rows of the list show the item number too, so a rename has to reach them and not only
    // the box.
    EXPECT_EQ(column(dialog(), CADDGuanJianZi::kList, 2), QStringList(2, QStringLiteral("A-101")));

    choose(dialog(), CADDGuanJianZi::kItemBox, QStringLiteral("A-300"));
    // B-100 was seeded before A-300, so A-300 is third in its shop but has index 3 in the
    // collection, which spans all shops. The assertion guards that index before the item is
    // deleted.
    const CHuoHao last = keywordData.arrHuoHao[3];
    ASSERT_EQ(last.HuoHaoId, itemA3);
    CShuJuKu().DeleteHuoHao(last);
    // The chosen item was the last entry: the one before it is chosen and listed.
    EXPECT_EQ(control<QComboBox>(dialog(), CADDGuanJianZi::kItemBox)->currentText(), QStringLiteral("A-200"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("风衣")});
}

TEST_P(KeywordDialogTest, ADeletedShopTakesItsTaskCollectionAndTheLaterOnesMoveUp)
{
    // A shop without items comes first, so that deleting it moves the other shop from index 1 to
    // index 0.
    addShop(QStringLiteral("空店"));
    shopB = addShop(QStringLiteral("专卖店"));
    const qint32 item = addItem(shopB, QStringLiteral("B-100"));
    const qint32 keyword = addKeyword(item, QStringLiteral("风衣"));
    addTask(shopB, item, keyword);
    load();
    open();
    // The tasks are kept per shop, under the shop's position in arrDianPu. The task of 专卖店 starts
    // at index 1 and must be found at index 0 once the shop before it is gone.
    ASSERT_EQ(keywordData.arrRenWu[1].size(), 1);
    selectRow(shopDialog.get(), CADDDianPu::kList, 0);
    prompter.scriptAnswer(true);
    click(shopDialog.get(), CADDDianPu::kDeleteButton);
    ASSERT_EQ(keywordData.arrDianPu.size(), 1);
    EXPECT_EQ(keywordData.arrRenWu[0].size(), 1);
    // The old place must be emptied as well, or the same task would be counted under two
    // positions.
    EXPECT_TRUE(keywordData.arrRenWu[1].isEmpty());

    EXPECT_EQ(control<QComboBox>(dialog(), CADDGuanJianZi::kShopBox)->currentText(), QStringLiteral("专卖店"));
    // The refusal proves the move through the dialog: the task is found only if the tasks are
    // looked up under the shop's new position.
    selectRow(dialog(), CADDGuanJianZi::kList, 0);
    prompter.clear();
    prompter.scriptAnswer(true);
    click(dialog(), CADDGuanJianZi::kDeleteButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("该关键字下有任务,无法删除只能修改")}));
}

// Without this instantiation the TEST_P bodies above would be compiled but not run.
QUORVANE_ON_EVERY_BACKEND(KeywordDialogTest);

} // namespace
