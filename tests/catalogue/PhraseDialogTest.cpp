/*
 * Drives the phrase dialog through its own widgets and checks the outcome in the texts it showed,
 * the rows it stored, the data held in memory and the messages the main window received. Starting
 * groups are stored before load() and open(), so a row added later is one the dialog was not
 * filled with. Stored rows are read back in id order, which lets them be compared directly with
 * the entries of the group box. The cases of a table run against one open dialog, so a row of the
 * table starts from the state the row before it left.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using R = Receiver;

const QString kAsked = QStringLiteral("请确认是否删除?一旦删除无法找回");

class PhraseDialogTest : public CatalogueTest {
protected:
    QWidget* dialog() const { return phraseDialog.get(); }
    QString caption() const { return control<QAbstractButton>(dialog(), CADDDuanYu::kGroupButton)->text(); }
    QString groupText() const { return control<QComboBox>(dialog(), CADDDuanYu::kGroupBox)->currentText(); }
    QString phrase() const { return control<QPlainTextEdit>(dialog(), CADDDuanYu::kPhraseEdit)->toPlainText(); }
    // Ordered by id, so the expected lists name the groups in the order they were stored.
    QStringList storedGroups() const
    {
        return rows(QStringLiteral("SELECT FenZu FROM FenZu WHERE SortId = ? ORDER BY FenZuId"));
    }
    // arg() writes the group into the text, which leaves SortId as the one placeholder for rows()
    // to bind.
    QStringList storedPhrases(qint32 group) const
    {
        return rows(
            QStringLiteral("SELECT DuanYu FROM DuanYu WHERE SortId = ? AND FenZuId = %1 ORDER BY DuanYuId").arg(group));
    }
    // Picks a group from the box's list with the keyboard, as a user does.
    void pickGroup(int index)
    {
        auto* box = control<QComboBox>(dialog(), CADDDuanYu::kGroupBox);
        // Starts from the neighbouring entry so that the key press makes a real change: for index
        // 0 it sets 1 and presses Up, for index 1 it sets 0 and presses Down. The helper therefore
        // reaches the first two entries and no further.
        box->setCurrentIndex(index == 0 ? 1 : 0);
        QTest::keyClick(box, index == 0 ? Qt::Key_Up : Qt::Key_Down);
        // A fatal assertion leaves only this helper; the calling test goes on after it.
        ASSERT_EQ(box->currentIndex(), index);
    }
};

TEST_P(PhraseDialogTest, WithoutGroupsAPhraseHasNowhereToGo)
{
    load();
    open();
    EXPECT_EQ(caption(), QStringLiteral("添加分组"));
    type(dialog(), CADDDuanYu::kPhraseEdit, QStringLiteral("亲,在的"));
    click(dialog(), CADDDuanYu::kAddButton);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("请先添加,或者选择需要分类的 分组")});
    EXPECT_EQ(phrase(), QStringLiteral("亲,在的"));
}

TEST_P(PhraseDialogTest, ANewGroupArrivesThroughItsMessageAndTheButtonTurnsToDeleting)
{
    addGroup(QStringLiteral("售前"));
    load();
    open();
    EXPECT_EQ(caption(), QStringLiteral("删除分组"));
    // One button both adds and deletes. Typing a name the box does not list turns it from deleting
    // to adding.
    type(dialog(), CADDDuanYu::kGroupBox, QStringLiteral("售后"));
    EXPECT_EQ(caption(), QStringLiteral("添加分组"));
    click(dialog(), CADDDuanYu::kGroupButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(entries(dialog(), CADDDuanYu::kGroupBox), (QStringList{QStringLiteral("售前"), QStringLiteral("售后")}));
    EXPECT_EQ(storedGroups(), entries(dialog(), CADDDuanYu::kGroupBox));
    EXPECT_EQ(caption(), QStringLiteral("删除分组"));
    // After the addition the box shows the first group again, not the new one, so the new group
    // has to be picked below to check the caption for it as well.
    EXPECT_EQ(groupText(), QStringLiteral("售前"));
    EXPECT_EQ(mainWindow.received(R::RenWuZhuShou), QList<int>{WM_FENZU_ADD});
    pickGroup(1);
    EXPECT_EQ(caption(), QStringLiteral("删除分组"));
}

TEST_P(PhraseDialogTest, AGroupNameIsRefusedWhenTakenAndCutAtItsBoundaryWithoutBeingAdded)
{
    addGroup(QStringLiteral("售前"));
    load();
    open();
    // The order of the rows matters, since the count of groups carries over. A name of 29
    // characters is the longest accepted; one of 30 is cut to 28, and the click that reported it
    // stores nothing. An empty name is passed over without a text.
    const struct {
        QString name;
        QStringList shown;
        QString left;
        int groups;
    } cases[] = {
        {QStringLiteral("售前"), {QStringLiteral("添加的分组已经存在，请重新输入")}, QStringLiteral("售前"), 1},
        {QString(30, u'组'), {QStringLiteral("分组字数超限")}, QString(28, u'组'), 1},
        {QString(29, u'组'), {}, QStringLiteral("售前"), 2},
        {QString(), {}, QString(), 2},
    };
    // Typing the name of an existing group still counts as adding: the first row gets the
    // duplicate answer and not the question about deleting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        prompter.clear();
        type(dialog(), CADDDuanYu::kGroupBox, c.name);
        click(dialog(), CADDDuanYu::kGroupButton);
        EXPECT_EQ(prompter.shown(), c.shown);
        EXPECT_EQ(groupText(), c.left);
        EXPECT_EQ(storedGroups().size(), c.groups);
    }
    EXPECT_EQ(storedGroups().last(), QString(29, u'组'));
}

TEST_P(PhraseDialogTest, TypingTheStartOfAGroupNameIsNotCompletedIntoThatGroup)
{
    addGroup(QStringLiteral("vip客户"));
    load();
    open();
    // A box completes what is typed only while it has the keyboard focus, as when a user types.
    dialog()->activateWindow();
    // Activation is asynchronous, and a widget gets the keyboard focus only in an active window,
    // so setFocus() has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog()));
    control<QComboBox>(dialog(), CADDDuanYu::kGroupBox)->setFocus();
    type(dialog(), CADDDuanYu::kGroupBox, QStringLiteral("vip"));
    // Completion would have turned the text into the existing group's name, and the click would
    // then not have added "vip".
    EXPECT_EQ(groupText(), QStringLiteral("vip"));
    click(dialog(), CADDDuanYu::kGroupButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(storedGroups(), (QStringList{QStringLiteral("vip客户"), QStringLiteral("vip")}));
}

TEST_P(PhraseDialogTest, AGroupHoldingAPhraseAddedAfterLoadingCannotBeDeletedAnEmptyOneCan)
{
    const qint32 before = addGroup(QStringLiteral("售前"));
    addGroup(QStringLiteral("售后"));
    load();
    open();
    // Added after load(), so the refusal has to take account of a phrase that was not there when
    // the dialog was filled.
    addPhrase(before, QStringLiteral("亲,在的"));
    // The question is asked and answered inside the click, so the answer has to be scripted before
    // it.
    prompter.scriptAnswer(true);
    click(dialog(), CADDDuanYu::kGroupButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("该分组下有数据,请先删除数据")}));

    pickGroup(1);
    prompter.clear();
    prompter.scriptAnswer(false);
    click(dialog(), CADDDuanYu::kGroupButton);
    EXPECT_EQ(storedGroups().size(), 2);
    prompter.clear();
    prompter.scriptAnswer(true);
    // The group is not picked again: a declined deletion leaves it chosen.
    click(dialog(), CADDDuanYu::kGroupButton);
    EXPECT_EQ(prompter.shown(), (QStringList{kAsked, QStringLiteral("分组删除成功")}));
    EXPECT_EQ(storedGroups(), QStringList{QStringLiteral("售前")});
    EXPECT_EQ(entries(dialog(), CADDDuanYu::kGroupBox), storedGroups());
    EXPECT_EQ(phraseData.arrFenZu.size(), 1);
}

TEST_P(PhraseDialogTest, APhraseIsRefusedTwiceInOneGroupButTakenInAnother)
{
    const qint32 before = addGroup(QStringLiteral("售前"));
    const qint32 after = addGroup(QStringLiteral("售后"));
    load();
    open();
    // With an empty edit the click does nothing and shows no text.
    click(dialog(), CADDDuanYu::kAddButton);
    EXPECT_TRUE(prompter.shown().isEmpty());
    const QString text = QStringLiteral("亲,您好!收到货麻烦给个五星好评哦~\n谢谢");
    const struct {
        int group;
        QString shown;
    } cases[] = {
        {0, QStringLiteral("添加成功")},
        {0, QStringLiteral("该分组下,已经存在本短语,请添加新的快捷短语")},
        {1, QStringLiteral("添加成功")},
    };
    // The text is set anew in each round because a successful addition empties the edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        prompter.clear();
        pickGroup(c.group);
        control<QPlainTextEdit>(dialog(), CADDDuanYu::kPhraseEdit)->setPlainText(text);
        click(dialog(), CADDDuanYu::kAddButton);
        EXPECT_EQ(prompter.shown(), QStringList{c.shown});
    }
    EXPECT_EQ(storedPhrases(before), QStringList{text});
    EXPECT_EQ(storedPhrases(after), QStringList{text});
    EXPECT_TRUE(phrase().isEmpty());
    EXPECT_EQ(phraseData.arrDuanYu.size(), 2);
    // Three clicks with a text give two messages, because the refused duplicate sends none.
    EXPECT_EQ(mainWindow.received(R::RenWuZhuShou), (QList<int>{WM_DUANYU_ADD, WM_DUANYU_ADD}));
}

TEST_P(PhraseDialogTest, APhraseIsCutAtItsExactBoundaryAndItsLongestIsStoredWhole)
{
    const qint32 group = addGroup(QStringLiteral("售前"));
    load();
    open();
    auto* edit = control<QPlainTextEdit>(dialog(), CADDDuanYu::kPhraseEdit);
    edit->insertPlainText(QString(799, u'好'));
    EXPECT_EQ(phrase().size(), 799);
    EXPECT_TRUE(prompter.shown().isEmpty());
    // The 800th character triggers the cut, which keeps the first 798, so the new character and
    // the one before it are both lost. Text inserted in one go is cut the same way below.
    typeInto(edit, QStringLiteral("评"));
    EXPECT_EQ(phrase(), QString(798, u'好'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("短语字数超限")});
    edit->clear();
    prompter.clear();
    edit->insertPlainText(QString(800, u'评'));
    EXPECT_EQ(phrase(), QString(798, u'评'));
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("短语字数超限")});

    edit->setPlainText(QString(799, u'好'));
    click(dialog(), CADDDuanYu::kAddButton);
    EXPECT_EQ(storedPhrases(group), QStringList{QString(799, u'好')});
}

TEST_P(PhraseDialogTest, AFailedPhraseSaysSoAndKeepsTheText)
{
    addGroup(QStringLiteral("售前"));
    load();
    open();
    // Dropped only after loading, so that the dialog opens normally and the insertion is what
    // fails.
    execute(QStringLiteral("DROP TABLE DuanYu"));
    type(dialog(), CADDDuanYu::kPhraseEdit, QStringLiteral("亲,在的"));
    click(dialog(), CADDDuanYu::kAddButton);
    // last() must not be called on an empty list. Only the final text is compared, so other texts
    // may come before it.
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().last(), QStringLiteral("添加失败"));
    EXPECT_EQ(phrase(), QStringLiteral("亲,在的"));
}

TEST_P(PhraseDialogTest, CancelEscapeAndTheCloseBoxOnlyHide)
{
    load();
    open();
    click(dialog(), CADDDuanYu::kCancelButton);
    EXPECT_FALSE(dialog()->isVisible());
    dialog()->show();
    QTest::keyClick(dialog(), Qt::Key_Escape);
    EXPECT_FALSE(dialog()->isVisible());
    dialog()->show();
    dialog()->close();
    EXPECT_FALSE(dialog()->isVisible());
    // The dialog has to outlive each way of dismissing it, because the fixture goes on using the
    // same object; reading the caption shows that its controls still work.
    dialog()->show();
    EXPECT_EQ(caption(), QStringLiteral("添加分组"));
}

QUORVANE_ON_EVERY_BACKEND(PhraseDialogTest);

} // namespace
