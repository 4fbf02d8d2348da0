/*
 * Enters names with blanks, a tab or a line break at the end into five dialogs and expects them to
 * be treated as the bare name. A table describes each dialog, and one test runs the same steps
 * over it: two refused entries that match a stored name, then a new one that is accepted.
 */
#include "tests/catalogue/CatalogueFixture.h"

#include <QLineEdit>
#include <functional>

namespace {

// Every name a catalogue dialog keeps unique, entered with what the database ignores or
// what nobody means as part of a name at its end.
class NameEntryTest : public CatalogueTest {
protected:
    // One row per dialog. The name in existing must be stored before load, and refusal is the full
    // prompt that its repetition brings up.
    struct NameField {
        const char* dialog;
        QWidget* window;
        int edit;
        int addButton;
        QString storedNames; // a query with the owner as its parameter
        QString existing;
        QString refusal;
        QString added;
        std::function<void()> fillTheRest;
    };

    // Takes the window pointers from the fixture's dialogs, which keep owning them, so the result
    // is only good while those dialogs exist.
    std::vector<NameField> fields()
    {
        const auto none = [] {};
        return {
            {"shop", shopDialog.get(), CADDDianPu::kNameEdit, CADDDianPu::kAddButton,
             QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ? ORDER BY DianPuId"), QStringLiteral("店铺2"),
             QStringLiteral("店铺已经存在"), QStringLiteral("店铺3"), none},
            {"WeChat account", weixinDialog.get(), CADDWeiXin::kNameEdit, CADDWeiXin::kAddButton,
             QStringLiteral("SELECT WeiXin FROM WeiXin WHERE SortId = ? ORDER BY WeiXinId"), QStringLiteral("小号"),
             QStringLiteral("添加的微信号已经存在"), QStringLiteral("大号"), none},
            {"item number", itemDialog.get(), CADDHuoHao::kNumberEdit, CADDHuoHao::kAddButton,
             QStringLiteral("SELECT HuoHao FROM HuoHao WHERE SortId = ? ORDER BY HuoHaoId"), QStringLiteral("A-100"),
             QStringLiteral("本店铺下【A-100】已存在,请添加新的货号"), QStringLiteral("A-200"),
             [this] {
                 // An item also needs a title, a link and a price other than 0; without them the
                 // form would be refused for a gap and not for the name.
                 type(itemDialog.get(), CADDHuoHao::kTitleEdit, QStringLiteral("夏季新款"));
                 type(itemDialog.get(), CADDHuoHao::kLinkEdit, QStringLiteral("https://item.example.com/2"));
                 type(itemDialog.get(), CADDHuoHao::kPriceEdit, QStringLiteral("88"));
             }},
            {"keyword", keywordDialog.get(), CADDGuanJianZi::kKeywordEdit, CADDGuanJianZi::kAddButton,
             QStringLiteral("SELECT GuanJianZi FROM GuanJianZi WHERE SortId = ? ORDER BY GuanJianZiId"),
             QStringLiteral("长裙"), QStringLiteral("该货号下【长裙】已存在,请添加新的关键字"), QStringLiteral("短裙"),
             none},
            {"phrase group", phraseDialog.get(), CADDDuanYu::kGroupBox, CADDDuanYu::kGroupButton,
             QStringLiteral("SELECT FenZu FROM FenZu WHERE SortId = ? ORDER BY FenZuId"), QStringLiteral("售后"),
             QStringLiteral("添加的分组已经存在，请重新输入"), QStringLiteral("售前"), none},
        };
    }
};

TEST_P(NameEntryTest, ANameIsTakenWithoutTrailingBlanksAndRefusedWhenTheDatabaseHasItAlready)
{
    // The only shop and the only item are chosen on opening. The later entries depend on it: the
    // item must be refused within this shop and the keyword within this item, even after a second
    // shop and a second item have been added.
    const qint32 shop = addShop(QStringLiteral("店铺2"));
    const qint32 item = addItem(shop, QStringLiteral("A-100"));
    addKeyword(item, QStringLiteral("长裙"));
    addWeiXin(QStringLiteral("小号"));
    addGroup(QStringLiteral("售后"));
    load();
    open();
    for (const NameField& f : fields()) {
        SCOPED_TRACE(f.dialog);
        // The blank can be typed, but in Qt the Tab key normally moves the focus, so the tab
        // character has to arrive by pasting.
        const struct {
            QString entered;
            bool pasted;
        } refused[] = {{f.existing + u' ', false}, {f.existing + QStringLiteral("\t"), true}};
        for (const auto& r : refused) {
            prompter.clear();
            f.fillTheRest();
            if (r.pasted)
                paste(f.window, f.edit, r.entered);
            else
                type(f.window, f.edit, r.entered);
            click(f.window, f.addButton);
            EXPECT_EQ(prompter.shown(), QStringList{f.refusal});
        }
        f.fillTheRest();
        paste(f.window, f.edit, f.added + QStringLiteral("\r\n"));
        click(f.window, f.addButton);
        // Exactly two names: neither refused entry was stored, and the new one was stored without
        // its line break.
        EXPECT_EQ(rows(f.storedNames), (QStringList{f.existing, f.added}));
    }
}

// The whole table is run again for each instantiation, as how names compare depends on the
// database.
QUORVANE_ON_EVERY_BACKEND(NameEntryTest);

} // namespace
