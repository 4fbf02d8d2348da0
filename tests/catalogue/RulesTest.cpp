/*
 * Calls the naming and refusal rules directly on records built in memory, with no dialog or
 * database. A refusing rule returns the text that explains the refusal, or no value when the
 * change may go ahead. expectAnswer() compares that with a plain string, where nullptr stands for
 * acceptance. Where several refusals could apply, the tables also pin down which one is given, so
 * reordering the checks inside a rule can break a test here.
 */
#include "catalogue/ItemRules.h"
#include "catalogue/KeywordRules.h"
#include "catalogue/ShopRules.h"
#include "catalogue/WeiXinRules.h"
#include "store/NameRules.h"
#include "tasks/PhraseRules.h"
#include "tests/support/SampleRecords.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Answer = std::optional<QString>;

// A failure is reported at a line of this helper, not at the caller's, which is why the looping
// tests name their case with SCOPED_TRACE.
void expectAnswer(const Answer& got, const char* expected)
{
    // value_or() makes a missing refusal show up as a readable mismatch. In the other branch the
    // message is built only when the assertion fails, that is when got holds a value, so
    // dereferencing it there is valid.
    if (expected)
        EXPECT_EQ(got.value_or(QStringLiteral("(accepted)")), QString::fromUtf8(expected));
    else
        EXPECT_FALSE(got.has_value()) << got->toStdString();
}

CDianPu shop(qint32 id, const QString& name)
{
    CDianPu s;
    s.DianPuId = id;
    s.DianPu = name;
    return s;
}

// Ids and names both count from 1: shops(3) holds 店铺1 to 店铺3 with ids 1 to 3, and shops(0) is
// empty. The tests below rely on a shop's id matching the number in its name.
DianPuList shops(int count)
{
    DianPuList list;
    for (int i = 1; i <= count; ++i)
        list << shop(i, QStringLiteral("店铺%1").arg(i));
    return list;
}

TEST(NameRulesTest, ANameIsEnteredWithoutTrailingBlanksAndComparedAsTheDatabaseDoes)
{
    // Trailing blanks of several kinds go, among them tabs, line ends and the ideographic space
    // U+3000, while leading and inner blanks stay. A name made of blanks alone becomes empty.
    const struct {
        QString typed;
        QString entered;
    } entries[] = {
        {QStringLiteral("店铺2"), QStringLiteral("店铺2")},
        {QStringLiteral("店铺2 "), QStringLiteral("店铺2")},
        {QStringLiteral("店铺2\n"), QStringLiteral("店铺2")},
        {QStringLiteral("店铺2\r\n"), QStringLiteral("店铺2")},
        {QStringLiteral("店铺2\t "), QStringLiteral("店铺2")},
        {QStringLiteral("店铺2\u3000"), QStringLiteral("店铺2")},
        {QStringLiteral(" 店铺 2"), QStringLiteral(" 店铺 2")},
        {QStringLiteral(" \t"), QString()},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.typed.toStdString());
        EXPECT_EQ(NameRules::entered(e.typed), e.entered);
    }
    // Comparing is narrower than entering: trailing spaces are ignored, but a trailing tab makes a
    // different name, although entered() would have removed it. Case and leading spaces count, and
    // an empty name equals one made of spaces.
    const struct {
        QString a;
        QString b;
        bool same;
    } comparisons[] = {
        {QStringLiteral("店铺2"), QStringLiteral("店铺2  "), true},
        {QStringLiteral("店铺2 "), QStringLiteral("店铺2"), true},
        {QStringLiteral("店铺2"), QStringLiteral(" 店铺2"), false},
        {QStringLiteral("店铺2"), QStringLiteral("店铺2\t"), false},
        {QStringLiteral("Shop"), QStringLiteral("shop"), false},
        {QString(), QStringLiteral("   "), true},
    };
    for (const auto& c : comparisons) {
        SCOPED_TRACE(c.a.toStdString() + "|" + c.b.toStdString());
        EXPECT_EQ(NameRules::same(c.a, c.b), c.same);
        // The answer must not depend on which of the two names is the stored one.
        EXPECT_EQ(NameRules::same(c.b, c.a), c.same);
    }
}

TEST(NameRulesTest, EveryCatalogueNameIsTakenWhenItDiffersFromAnExistingOneInTrailingSpacesOnly)
{
    CDianPu storedShop = shop(1, QStringLiteral("店铺2 "));
    CGuiShuWeiXin account;
    account.WeiXinId = 3;
    account.WeiXin = QStringLiteral("客服小美");
    CHuoHao item = Sample::item(1, QStringLiteral("A-100 "));
    CGuanJianZi keyword;
    keyword.HuoHaoId = 5;
    keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
    CFenZu group;
    group.FenZu = QStringLiteral("售后");
    // The extra space is on the stored name for the shops and the item, and on the typed name for
    // the account, the keyword and the group, so both directions are covered. The item and keyword
    // answers quote the name as typed: the keyword keeps its space inside the brackets, while the
    // item shows none although the stored number has one. The lambdas capture the records by
    // reference and run while those are still in scope.
    const struct {
        const char* what;
        std::function<Answer()> check;
        const char* answer;
    } cases[] = {
        {"shop", [&] { return ShopRules::refuseAdding({storedShop}, QStringLiteral("店铺2")); }, "店铺已经存在"},
        {"shop renamed",
         [&] {
             // Shop 2 asks for the name of shop 1. The id tells the rule which shop is being
             // renamed.
             return ShopRules::refuseRenaming({storedShop, shop(2, QStringLiteral("店铺3"))}, 2,
                                              QStringLiteral("店铺2"));
         },
         "店铺已经存在"},
        {"WeChat account", [&] { return WeiXinRules::refuseName({account}, QStringLiteral("客服小美  ")); },
         "添加的微信号已经存在"},
        {"item number", [&] { return ItemRules::refuseAdding({item}, 1, QStringLiteral("A-100")); },
         "本店铺下【A-100】已存在,请添加新的货号"},
        {"keyword", [&] { return KeywordRules::refuseAdding({keyword}, 5, QStringLiteral("连衣裙 夏 ")); },
         "该货号下【连衣裙 夏 】已存在,请添加新的关键字"},
        {"phrase group", [&] { return PhraseRules::refuseGroupName({group}, QStringLiteral("售后 ")); },
         "添加的分组已经存在，请重新输入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAnswer(c.check(), c.answer);
    }
}

TEST(ShopRulesTest, AddingIsRefusedForAnEmptyNameAnEleventhShopAndATakenName)
{
    // An empty name is answered before the limit, as the row with ten shops and no name shows.
    // With nine shops held the tenth is accepted, and the row with eleven shows that the limit
    // also holds when it has already been passed.
    const struct {
        int shopsHeld;
        QString name;
        const char* answer;
    } cases[] = {
        {0, QString(), "请填写要添加的店铺名称"},
        {10, QString(), "请填写要添加的店铺名称"},
        {9, QStringLiteral("新店"), nullptr},
        {10, QStringLiteral("新店"), "限制10个店铺,有特殊需要请联系管理员"},
        {10, QStringLiteral("店铺1"), "限制10个店铺,有特殊需要请联系管理员"}, // the limit comes before the duplicate
        {11, QStringLiteral("新店"), "限制10个店铺,有特殊需要请联系管理员"},
        {3, QStringLiteral("店铺2"), "店铺已经存在"},
        {3, QStringLiteral("店铺2 "), "店铺已经存在"}, // the database ignores trailing spaces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shopsHeld);
        SCOPED_TRACE(c.name.toStdString());
        expectAnswer(ShopRules::refuseAdding(shops(c.shopsHeld), c.name), c.answer);
    }
    // Names that differ in case are different shops, so this one is accepted.
    DianPuList latin = {shop(1, QStringLiteral("Flagship"))};
    expectAnswer(ShopRules::refuseAdding(latin, QStringLiteral("flagship")), nullptr);
}

TEST(ShopRulesTest, RenamingIsRefusedOnlyForAnotherShopsName)
{
    const DianPuList list = shops(3);
    expectAnswer(ShopRules::refuseRenaming(list, 1, QStringLiteral("店铺2")), "店铺已经存在");
    // A shop's own name does not count as taken, so saving it unchanged is allowed. An unchanged
    // item, by contrast, is refused by ItemRules::refuseChanging().
    expectAnswer(ShopRules::refuseRenaming(list, 1, QStringLiteral("店铺1")), nullptr);
    expectAnswer(ShopRules::refuseRenaming(list, 1, QStringLiteral("新名")), nullptr);
}

TEST(ShopRulesTest, DeletingIsRefusedWhileTheShopHasItems)
{
    // The first argument of Sample::item() is the shop, so this item blocks the deletion of shop 2
    // and not of shop 1.
    const HuoHaoList items = {Sample::item(2, QStringLiteral("H1"))};
    expectAnswer(ShopRules::refuseDeleting(items, shop(2, QStringLiteral("店铺2"))),
                 "改该店铺下有数据,无法删除只能修改");
    expectAnswer(ShopRules::refuseDeleting(items, shop(1, QStringLiteral("店铺1"))), nullptr);
}

TEST(ItemRulesTest, AFormIsRefusedAtItsFirstEmptyFieldThenForAZeroPrice)
{
    // Each row fills in one more field than the row before. The first leaves all four unfilled and
    // still gets the answer for the number alone, which fixes the order as number, title, link,
    // price. A price of 1 is enough to pass.
    const struct {
        ItemRules::Form form;
        const char* answer;
    } cases[] = {
        {{QString(), QString(), QString(), 0}, "货号不能为空"},
        {{QStringLiteral("H1"), QString(), QString(), 0}, "标题不能为空"},
        {{QStringLiteral("H1"), QStringLiteral("标题"), QString(), 0}, "连接不能为空"},
        {{QStringLiteral("H1"), QStringLiteral("标题"), QStringLiteral("http://a"), 0}, "价格不能为0"},
        {{QStringLiteral("H1"), QStringLiteral("标题"), QStringLiteral("http://a"), 1}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "accepted");
        expectAnswer(ItemRules::refuseIncomplete(c.form), c.answer);
    }
}

TEST(ItemRulesTest, AnItemNumberIsUniqueWithinItsShopOnly)
{
    const HuoHaoList items = {Sample::item(1, QStringLiteral("A-100")), Sample::item(2, QStringLiteral("B-200"))};
    expectAnswer(ItemRules::refuseAdding(items, 1, QStringLiteral("A-100")), "本店铺下【A-100】已存在,请添加新的货号");
    // The same number is free in shop 2. In shop 1 a number that differs only in case is free as
    // well.
    expectAnswer(ItemRules::refuseAdding(items, 2, QStringLiteral("A-100")), nullptr);
    expectAnswer(ItemRules::refuseAdding(items, 1, QStringLiteral("a-100")), nullptr);
}

TEST(ItemRulesTest, AChangeIsRefusedForAnotherItemsNumberOfTheShopOrValuesAnItemHolds)
{
    HuoHaoList items = {Sample::item(1, QStringLiteral("A-100")), Sample::item(1, QStringLiteral("A-200")),
                        Sample::item(2, QStringLiteral("B-100"))};
    // The items need distinct ids, because the rule has to tell the item being changed from the
    // others in its list.
    items[0].HuoHaoId = 11;
    items[1].HuoHaoId = 12;
    items[2].HuoHaoId = 13;
    // Edits a copy of the first item, which keeps id 11 and shop 1, and leaves the list as it was.
    const auto changed = [&](auto edit) {
        CHuoHao now = items[0];
        edit(now);
        return now;
    };
    // Two separate grounds lead to the same answer. Saving an item with nothing changed is refused
    // because the list already holds those values, while a new price or link under the item's own
    // number is accepted. A number held by another item of the shop is refused whatever else
    // changes with it.
    const struct {
        const char* what;
        CHuoHao now;
        const char* answer;
    } cases[] = {
        {"unchanged", items[0], "本店铺下【A-100】已存在,请添加新的货号"},
        {"price only", changed([](CHuoHao& i) { i.BenJin = 99; }), nullptr},
        {"link only", changed([](CHuoHao& i) { i.LianJie = QStringLiteral("https://item.example.com/2"); }), nullptr},
        {"another item's number", changed([](CHuoHao& i) { i.HuoHao = QStringLiteral("A-200"); }),
         "本店铺下【A-200】已存在,请添加新的货号"},
        {"another item's number, new title", changed([](CHuoHao& i) {
             i.HuoHao = QStringLiteral("A-200");
             i.BianTi = QStringLiteral("秋季款");
         }),
         "本店铺下【A-200】已存在,请添加新的货号"},
        {"another item's number with a trailing space, new price", changed([](CHuoHao& i) {
             // The trailing space does not make the number a new one, and the answer repeats it as
             // typed.
             i.HuoHao = QStringLiteral("A-200 ");
             i.BenJin = 99;
         }),
         "本店铺下【A-200 】已存在,请添加新的货号"},
        {"the number of another shop's item", changed([](CHuoHao& i) {
             // B-100 belongs to an item of shop 2, so it is free for an item of shop 1.
             i.HuoHao = QStringLiteral("B-100");
             i.BianTi = QStringLiteral("秋季款");
         }),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectAnswer(ItemRules::refuseChanging(items, c.now), c.answer);
    }
}

TEST(ItemRulesTest, DeletingIsRefusedWhileTheItemHasKeywords)
{
    CGuanJianZi keyword;
    // Keyword and item are tied by HuoHaoId alone here: 7 against 7 blocks the deletion, 7 against
    // 8 does not.
    keyword.HuoHaoId = 7;
    CHuoHao item;
    item.HuoHaoId = 7;
    expectAnswer(ItemRules::refuseDeleting({keyword}, item), "该货号下有数据,无法删除只能修改");
    item.HuoHaoId = 8;
    expectAnswer(ItemRules::refuseDeleting({keyword}, item), nullptr);
}

TEST(KeywordRulesTest, AKeywordIsUniqueWithinItsItemOnly)
{
    CGuanJianZi keyword;
    keyword.HuoHaoId = 5;
    keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
    const GuanJianZiList keywords = {keyword};
    expectAnswer(KeywordRules::refuseAdding(keywords, 5, QStringLiteral("连衣裙 夏")),
                 "该货号下【连衣裙 夏】已存在,请添加新的关键字");
    expectAnswer(KeywordRules::refuseAdding(keywords, 6, QStringLiteral("连衣裙 夏")), nullptr);
    // Whole keywords are compared, so the beginning of a stored one is still free.
    expectAnswer(KeywordRules::refuseAdding(keywords, 5, QStringLiteral("连衣裙")), nullptr);
}

TEST(KeywordRulesTest, DeletingIsRefusedWhileATaskOfAShopHeldUsesTheKeyword)
{
    CGuanJianZi keyword;
    keyword.GuanJianZiId = 40;
    // A collection counts when its position is below the number of shops held. Positions 0 of 1, 2
    // of 3 and 9 of 10 are each the last one that counts. In the final row the collection counts,
    // but its task uses keyword 41 and not 40.
    const struct {
        qsizetype shopsHeld;
        size_t taskPosition;
        qint32 taskKeyword;
        bool refused;
    } cases[] = {
        {1, 0, 40, true},  {3, 2, 40, true},
        {10, 9, 40, true}, {2, 2, 40, false}, // a collection past the shops held is not looked at
        {3, 1, 41, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taskPosition);
        // Built anew in each round, so that a task from an earlier case cannot cause a refusal in
        // a later one.
        RenWuLists tasks;
        CRenWu task = Sample::task(1, 1, 2018, 11, 9);
        task.GuanJianZiId = c.taskKeyword;
        tasks[c.taskPosition] << task;
        expectAnswer(KeywordRules::refuseDeleting(c.shopsHeld, tasks, keyword),
                     c.refused ? "该关键字下有任务,无法删除只能修改" : nullptr);
    }
}

TEST(WeiXinRulesTest, ANameIsRefusedWhenAnAccountHasIt)
{
    CGuiShuWeiXin account;
    account.WeiXinId = 3;
    account.WeiXin = QStringLiteral("客服小美");
    expectAnswer(WeiXinRules::refuseName({account}, QStringLiteral("客服小美")), "添加的微信号已经存在");
    expectAnswer(WeiXinRules::refuseName({account}, QStringLiteral("客服小丽")), nullptr);
}

TEST(WeiXinRulesTest, DeletingIsRefusedWhileTheAccountOwnsABuyer)
{
    CGuiShuWeiXin account;
    account.WeiXinId = 3;
    CYuTang buyer = Sample::buyer(QStringLiteral("tb_a"));
    buyer.WeiXinId = 3;
    expectAnswer(WeiXinRules::refuseDeleting({buyer}, account), "改微信下有数据,无法删除只能修改");
    // The buyer now points to account 4, so account 3 owns nobody and may go.
    buyer.WeiXinId = 4;
    expectAnswer(WeiXinRules::refuseDeleting({buyer}, account), nullptr);
}

TEST(PhraseRulesTest, GroupsAndPhrasesRefuseTheirDuplicatesAndAGroupItsDeletionWhileInUse)
{
    CFenZu group;
    group.FenZuId = 2;
    group.FenZu = QStringLiteral("售后");
    CDuanYu phrase;
    phrase.FenZuId = 2;
    phrase.DuanYu = QStringLiteral("亲,在的");
    expectAnswer(PhraseRules::refuseGroupName({group}, QStringLiteral("售后")), "添加的分组已经存在，请重新输入");
    expectAnswer(PhraseRules::refuseGroupName({group}, QStringLiteral("售前")), nullptr);
    expectAnswer(PhraseRules::refuseDeletingGroup({phrase}, group), "该分组下有数据,请先删除数据");
    // Only the id changes while the name stays, which shows that a group's phrases are found by
    // FenZuId.
    group.FenZuId = 3;
    expectAnswer(PhraseRules::refuseDeletingGroup({phrase}, group), nullptr);
    // A phrase is unique within its group: the same text is refused in group 2 and accepted in
    // group 3.
    expectAnswer(PhraseRules::refusePhrase({phrase}, 2, QStringLiteral("亲,在的")),
                 "该分组下,已经存在本短语,请添加新的快捷短语");
    expectAnswer(PhraseRules::refusePhrase({phrase}, 3, QStringLiteral("亲,在的")), nullptr);
}

} // namespace
