/*
 * Makes the store fail under the five catalogue dialogs and checks that each shows its failure
 * text, changes no list or copy and keeps what was typed. A table of cases drives one loop:
 * prepare the dialog, record its state, rename the table the operation needs, click, rename it
 * back and compare. The cases share one set of dialogs and run in order, so what one leaves in a
 * field or selection is still there for the next.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <functional>

namespace {

// What every catalogue dialog says when the store fails an add, a change or a delete: the
// list and every copy stay as they were, and what the user typed is kept for a retry.
class FailureTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // The ids are kept where a later record hangs on them: the items belong to this shop, and
        // the keyword belongs to the first item.
        const qint32 flagship = addShop(QStringLiteral("旗舰店"));
        addShop(QStringLiteral("专卖店"));
        const qint32 item = addItem(flagship, QStringLiteral("A-100"));
        addItem(flagship, QStringLiteral("A-200"));
        addKeyword(item, QStringLiteral("长裙"));
        addWeiXin(QStringLiteral("小号"));
        addGroup(QStringLiteral("售后"));
        // Comes after the records are stored and before the dialogs are made, so that the lists
        // have the rows the cases select.
        load();
        open();
    }

    // Everything a failed operation must leave alone: what every dialog lists and offers,
    // and every copy.
    QStringList everything() const
    {
        // Flattens lists, boxes and copies into one sequence of texts. An entry added, dropped,
        // renamed or moved makes two snapshots differ, including in a dialog other than the one
        // clicked.
        QStringList all;
        all << column(shopDialog.get(), CADDDianPu::kList, 0) << column(itemDialog.get(), CADDHuoHao::kList, 2)
            << column(itemDialog.get(), CADDHuoHao::kList, 3) << column(keywordDialog.get(), CADDGuanJianZi::kList, 3)
            << column(weixinDialog.get(), CADDWeiXin::kList, 0) << entries(itemDialog.get(), CADDHuoHao::kShopBox)
            << entries(keywordDialog.get(), CADDGuanJianZi::kShopBox)
            << entries(keywordDialog.get(), CADDGuanJianZi::kItemBox)
            << entries(phraseDialog.get(), CADDDuanYu::kGroupBox);
        for (const DianPuList* shops : {&shopData.arrDianPu, &itemData.arrDianPu, &keywordData.arrDianPu})
            for (const CDianPu& s : *shops)
                all << s.DianPu;
        // The item number is joined with its BenJin, so a copy where only that amount changed also
        // shows as a difference.
        for (const HuoHaoList* items : {&shopData.arrHuoHao, &itemData.arrHuoHao, &keywordData.arrHuoHao})
            for (const CHuoHao& i : *items)
                all << i.HuoHao + QString::number(i.BenJin);
        for (const GuanJianZiList* keywords : {&itemData.arrGuanJianZi, &keywordData.arrGuanJianZi})
            for (const CGuanJianZi& k : *keywords)
                all << k.GuanJianZi;
        for (const CGuiShuWeiXin& w : weixinData.arrWeiXin)
            all << w.WeiXin;
        for (const CFenZu& g : phraseData.arrFenZu)
            all << g.FenZu;
        return all;
    }

    QString textOf(QWidget* window, int id) const
    {
        // The control is fetched as a plain widget first, because an id may belong to a combo box,
        // as the phrase group's does, or to a line edit.
        if (auto* combo = qobject_cast<QComboBox*>(control<QWidget>(window, id)))
            return combo->currentText();
        return control<QLineEdit>(window, id)->text();
    }
};

TEST_P(FailureTest, AFailedAddChangeOrDeleteSaysSoChangesNoCopyAndKeepsTheInput)
{
    const struct {
        const char* what;
        QWidget* window;
        // Stored as a function, so that it runs when its case comes up and not while the table is
        // being built; otherwise all the typing and selecting would happen before the first click.
        std::function<void()> prepare;
        int input; // 0: nothing typed
        bool asks;
        int button;
        // Must be the table that the clicked operation uses, since this is the only one taken away
        // during the click.
        QString table;
        QString failure;
    } cases[] = {
        {"shop add", shopDialog.get(), [&] { type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("新店")); },
         CADDDianPu::kNameEdit, false, CADDDianPu::kAddButton, QStringLiteral("DianPu"), QStringLiteral("添加失败")},
        {"shop rename", shopDialog.get(),
         [&] {
             selectRow(shopDialog.get(), CADDDianPu::kList, 1);
             // Typed after the row is selected, so that the new name is what the field holds when
             // the button is clicked.
             type(shopDialog.get(), CADDDianPu::kNameEdit, QStringLiteral("官方店"));
         },
         CADDDianPu::kNameEdit, false, CADDDianPu::kRenameButton, QStringLiteral("DianPu"),
         QStringLiteral("修改店铺出错请联系管理员")},
        {"shop delete", shopDialog.get(), [&] { selectRow(shopDialog.get(), CADDDianPu::kList, 1); }, 0, true,
         CADDDianPu::kDeleteButton, QStringLiteral("DianPu"), QStringLiteral("删除店铺出错请联系管理员")},
        {"item change", itemDialog.get(),
         [&] {
             doubleClickRow(itemDialog.get(), CADDHuoHao::kList, 0);
             type(itemDialog.get(), CADDHuoHao::kPriceEdit, QStringLiteral("99"));
         },
         CADDHuoHao::kPriceEdit, false, CADDHuoHao::kChangeButton, QStringLiteral("HuoHao"),
         QStringLiteral("修改货号出错请联系管理员")},
        {"item delete", itemDialog.get(), [&] { selectRow(itemDialog.get(), CADDHuoHao::kList, 0); }, 0, true,
         CADDHuoHao::kDeleteButton, QStringLiteral("HuoHao"), QStringLiteral("删除货号出错请联系管理员")},
        {"keyword add", keywordDialog.get(),
         [&] { type(keywordDialog.get(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("短裙")); },
         CADDGuanJianZi::kKeywordEdit, false, CADDGuanJianZi::kAddButton, QStringLiteral("GuanJianZi"),
         QStringLiteral("添加失败")},
        {"keyword change", keywordDialog.get(),
         [&] {
             selectRow(keywordDialog.get(), CADDGuanJianZi::kList, 0);
             type(keywordDialog.get(), CADDGuanJianZi::kKeywordEdit, QStringLiteral("短裙"));
         },
         CADDGuanJianZi::kKeywordEdit, false, CADDGuanJianZi::kChangeButton, QStringLiteral("GuanJianZi"),
         QStringLiteral("修改关键字出错请联系管理员")},
        {"keyword delete", keywordDialog.get(), [&] { selectRow(keywordDialog.get(), CADDGuanJianZi::kList, 0); }, 0,
         true, CADDGuanJianZi::kDeleteButton, QStringLiteral("GuanJianZi"),
         QStringLiteral("删除关键字出错请联系管理员")},
        {"WeChat account rename", weixinDialog.get(),
         [&] {
             selectRow(weixinDialog.get(), CADDWeiXin::kList, 0);
             type(weixinDialog.get(), CADDWeiXin::kNameEdit, QStringLiteral("大号"));
         },
         CADDWeiXin::kNameEdit, false, CADDWeiXin::kRenameButton, QStringLiteral("WeiXin"),
         QStringLiteral("修改微信出错请联系管理员")},
        {"WeChat account delete", weixinDialog.get(), [&] { selectRow(weixinDialog.get(), CADDWeiXin::kList, 0); }, 0,
         true, CADDWeiXin::kDeleteButton, QStringLiteral("WeiXin"), QStringLiteral("删除微信出错请联系管理员")},
        // The box shows the loaded group, and its button deletes it, until a name is typed.
        {"phrase group delete", phraseDialog.get(), [] {}, 0, true, CADDDuanYu::kGroupButton, QStringLiteral("FenZu"),
         QStringLiteral("分组删除失败")},
        {"phrase group add", phraseDialog.get(),
         [&] { type(phraseDialog.get(), CADDDuanYu::kGroupBox, QStringLiteral("售前")); }, CADDDuanYu::kGroupBox, false,
         CADDDuanYu::kGroupButton, QStringLiteral("FenZu"), QStringLiteral("添加失败")},
    };
    // Order matters for the phrase group: its button deletes while the box shows the loaded group
    // and adds once a new name is typed. The failed add must leave 售前 in the box, so running it
    // before the delete would make the button add again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Taken after prepare(), so that the comparison covers only what the failed click does,
        // not the selecting and typing.
        const QStringList before = everything();
        const QString typed = c.input ? textOf(c.window, c.input) : QString();
        prompter.clear();
        // The answer is scripted after clear() and before the click, so that a delete is confirmed
        // and gets as far as the store; a refused question would leave everything unchanged
        // without testing the failure.
        if (c.asks)
            prompter.scriptAnswer(true);
        // Renaming the table makes statements that name it fail while its rows stay intact. For
        // the shop cases DianPu becomes Away for the length of one click.
        execute(QStringLiteral("ALTER TABLE %1 RENAME TO Away").arg(c.table));
        click(c.window, c.button);
        // Put back before the checks, so that a failed assertion cannot leave the table away, and
        // the next case can use the same name again.
        execute(QStringLiteral("ALTER TABLE Away RENAME TO %1").arg(c.table));
        ASSERT_FALSE(prompter.shown().isEmpty());
        // Only the last text is compared, so a confirmation question shown before the failure does
        // not matter.
        EXPECT_EQ(prompter.shown().last(), c.failure);
        EXPECT_EQ(everything(), before);
        if (c.input) {
            EXPECT_EQ(textOf(c.window, c.input), typed);
        }
    }
    // Checked once after all the cases: no failed operation may tell the task dialog's receiver of
    // a change that was not stored.
    EXPECT_TRUE(mainWindow.received(Receiver::ADDRenWu).isEmpty());
}

// Runs the parameterised test once for each backend, since each database reports a missing table
// in its own way.
QUORVANE_ON_EVERY_BACKEND(FailureTest);

} // namespace
