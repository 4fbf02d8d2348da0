/*
 * Checks the rules behind the task screens: matching typed text to buyers, resolving a shop, item
 * and keyword choice, refusing a repeated task on one day, and turning tasks into dates and table
 * rows. Inputs are small in-memory lists built by the helpers here and in Sample, so expected
 * values can be worked out by hand. The index tests work with positions in the buyer list, not
 * with YuTangId, and classify takes the list together with an index built on it. The Catalogue ids
 * are linked, item to shop and keyword to item, and several tests rely on those links.
 */
#include "tasks/TaskRules.h"

#include "tests/support/SampleRecords.h"
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

namespace {

using TaskRules::BuyerMatch;

CYuTang buyer(qint32 id, const QString& wangWang, const QString& weiXin)
{
    CYuTang b = Sample::buyer(wangWang);
    b.YuTangId = id;
    b.WeiXin = weiXin;
    return b;
}

// The order matters, since matching stops at the first buyer that contains the text. The texts
// overlap on purpose: "lili" is part of buyer 1's WangWang and the whole of buyer 2's, and "wx_li"
// is the whole of buyer 1's WeiXin and part of buyer 2's.
const YuTangList kBuyers = {buyer(1, QStringLiteral("lili_2018"), QStringLiteral("wx_li")),
                            buyer(2, QStringLiteral("lili"), QStringLiteral("wx_lili")),
                            buyer(3, QStringLiteral("王五"), QStringLiteral("wangwu88"))};

TEST(TaskRulesTest, TheFirstBuyerContainingTheTextDecidesItsClass)
{
    const struct {
        QString text;
        BuyerMatch match;
    } cases[] = {
        {QString(), BuyerMatch::None},
        {QStringLiteral("zhao"), BuyerMatch::None},
        {QStringLiteral("LILI"), BuyerMatch::None}, // case counts
        {QStringLiteral("lili_2018"), BuyerMatch::Exact},
        {QStringLiteral("wx_li"), BuyerMatch::Exact}, // a WeChat number is exact too
        {QStringLiteral("王五"), BuyerMatch::Exact},
        {QStringLiteral("wangwu88"), BuyerMatch::Exact},
        {QStringLiteral("wang"), BuyerMatch::Partial},
        // Buyer 2's WangWang, but buyer 1 contains it first.
        {QStringLiteral("lili"), BuyerMatch::Partial},
        {QStringLiteral("wx_lili"), BuyerMatch::Exact},
    };
    // For "wang" the first hit is position 2 through "wangwu88", which is longer than the text, so
    // the result is Partial. "wx_lili" skips buyer 1, whose "wx_li" is too short to contain it,
    // and equals buyer 2's WeiXin.
    const BuyerTextIndex index(kBuyers);
    for (const auto& c : cases)
        EXPECT_EQ(TaskRules::classify(kBuyers, index, c.text), c.match) << c.text.toStdString();
}

TEST(BuyerTextIndexTest, FindsEveryBuyerContainingTheTextInCollectionOrder)
{
    const BuyerTextIndex index(kBuyers);
    EXPECT_EQ(index.allContaining(QStringLiteral("li")), (QList<qsizetype>{0, 1}));
    EXPECT_EQ(index.allContaining(QStringLiteral("wx_")), (QList<qsizetype>{0, 1}));
    // Buyers 1 and 2 match through the "wx_" of their WeiXin and buyer 3 through "wangwu88", so
    // both fields are searched and a buyer is listed once.
    EXPECT_EQ(index.allContaining(QStringLiteral("w")), (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(index.allContaining(QStringLiteral("五")), QList<qsizetype>{2});
    EXPECT_EQ(index.firstContaining(QStringLiteral("wang")), 2);
    EXPECT_TRUE(index.allContaining(QStringLiteral("Li")).isEmpty());
    EXPECT_TRUE(index.allContaining(QString()).isEmpty());
    // Empty text is contained in any string by the usual meaning, but here it must count as no
    // match: an empty list, or -1 for the first position.
    EXPECT_EQ(index.firstContaining(QString()), -1);
}

TEST(BuyerTextIndexTest, AMatchNeverRunsFromOneTextIntoTheNext)
{
    const YuTangList buyers = {buyer(1, QStringLiteral("ab"), QStringLiteral("cd")),
                               buyer(2, QStringLiteral("ef"), QStringLiteral("gh"))};
    const BuyerTextIndex index(buyers);
    // Each text would match only if neighbouring texts were joined: "bc" and "abcd" run from
    // WangWang into WeiXin, "de" from one buyer into the next.
    for (const char* across : {"bc", "de", "dgh", "abcd"})
        EXPECT_EQ(index.firstContaining(QString::fromLatin1(across)), -1) << across;
    // No buyer text holds a null character, so a hit here could only come from how the index
    // stores the texts.
    EXPECT_EQ(index.firstContaining(QString(QStringLiteral("d")) + QChar(u'\0')), -1);
    EXPECT_EQ(index.firstContaining(QStringLiteral("gh")), 1);
}

TEST(BuyerTextIndexTest, FollowsItsCopyAsItGrowsAndChanges)
{
    YuTangList buyers = kBuyers;
    // The index reads this very list later, since appended() and changed() take no arguments. The
    // list must outlive the index, and the index must be told after a modification, before the
    // next search.
    BuyerTextIndex index(buyers);
    buyers.append(buyer(4, QStringLiteral("zhao"), QStringLiteral("wx_zhao")));
    index.appended();
    EXPECT_EQ(index.allContaining(QStringLiteral("zhao")), QList<qsizetype>{3});
    buyers[0].WangWang = QStringLiteral("zhaoliu");
    index.changed();
    EXPECT_EQ(index.allContaining(QStringLiteral("zhao")), (QList<qsizetype>{0, 3}));
    // Removal shifts positions: the list becomes zhaoliu, 王五, zhao, and the append puts zhaoqi at
    // 3, hence 0, 2, 3 below. Stale positions would still point at the old places.
    buyers.removeAt(1);
    index.changed();
    buyers.append(buyer(5, QStringLiteral("zhaoqi"), QStringLiteral("wx_7")));
    index.appended();
    EXPECT_EQ(index.allContaining(QStringLiteral("zhao")), (QList<qsizetype>{0, 2, 3}));
    EXPECT_EQ(index.allContaining(QStringLiteral("lili")), QList<qsizetype>{});
}

TEST(BuyerTextIndexTest, TheLastBuyerOfAWangWangIsFoundWhole)
{
    YuTangList buyers = kBuyers;
    buyers.append(buyer(4, QStringLiteral("lili"), QStringLiteral("wx_lili2")));
    const BuyerTextIndex index(buyers);
    // Positions 1 and 3 both hold exactly "lili", and the later one wins. Position 0 only contains
    // it and does not count.
    EXPECT_EQ(index.lastWithWangWang(QStringLiteral("lili")), 3);
    EXPECT_EQ(index.lastWithWangWang(QStringLiteral("wx_lili")), -1); // WeChat numbers do not count
    EXPECT_EQ(index.lastWithWangWang(QStringLiteral("lil")), -1);
    EXPECT_EQ(index.lastWithWangWang(QString()), -1);
}

TEST(TaskRulesTest, ADayReadsAsItsNumbersWhetherOrNotItIsACalendarDay)
{
    const CRenWu march = Sample::task(1, 1, 2018, 3, 7);
    EXPECT_EQ(TaskRules::dayText(march), QStringLiteral("2018年3月7日"));
    EXPECT_EQ(TaskRules::dayOf(march), QDate(2018, 3, 7));
    // 30 February cannot be held by a valid QDate, so the text has to come straight from the
    // stored numbers, while dayOf reports no day.
    const CRenWu noDay = Sample::task(1, 1, 2018, 2, 30);
    EXPECT_EQ(TaskRules::dayText(noDay), QStringLiteral("2018年2月30日"));
    EXPECT_EQ(TaskRules::dayOf(noDay), std::nullopt);
    EXPECT_EQ(TaskRules::dayOf(Sample::task(1, 1, 0, 0, 0)), std::nullopt);

    CRenWu set;
    TaskRules::setDay(set, QDate(2019, 12, 31));
    EXPECT_EQ(TaskRules::dayText(set), QStringLiteral("2019年12月31日"));
}

// Two shops both sell an "A1", and two items both have the keyword "连衣裙".
struct Catalogue {
    // The ids form two chains, shop 10 to item 11 to keyword 111, and shop 20 to item 21 to
    // keyword 211. The texts repeat across the chains, so only ids can tell them apart.
    DianPuList shops;
    HuoHaoList items;
    GuanJianZiList keywords;

    Catalogue()
    {
        // Only the first element names std::pair; the element type is deduced from it and the
        // second pair of braces converts to it.
        for (const auto& [id, name] : {std::pair{10, QStringLiteral("旗舰店")}, {20, QStringLiteral("专卖店")}}) {
            CDianPu shop;
            shop.DianPuId = id;
            shop.DianPu = name;
            shops << shop;
        }
        for (const auto& [id, shop] : {std::pair{11, 10}, {21, 20}}) {
            CHuoHao item = Sample::item(shop, QStringLiteral("A1"));
            item.HuoHaoId = id;
            items << item;
        }
        for (const auto& [id, item] : {std::pair{111, 11}, {211, 21}}) {
            CGuanJianZi keyword;
            keyword.GuanJianZiId = id;
            keyword.HuoHaoId = item;
            keyword.GuanJianZi = QStringLiteral("连衣裙");
            keywords << keyword;
        }
    }
};

TEST(TaskRulesTest, TheChoiceResolvesWithinTheChosenShopAndItem)
{
    const Catalogue c;
    // The second chain is chosen because a lookup by text alone would stop at 11 and 111.
    const auto resolved = TaskRules::resolve(c.shops, c.items, c.keywords, {20, 21, 211});
    ASSERT_TRUE(std::holds_alternative<TaskRules::Resolved>(resolved));
    const auto& ids = std::get<TaskRules::Resolved>(resolved);
    EXPECT_EQ(ids.DianPuId, 20);
    EXPECT_EQ(ids.HuoHaoId, 21);
    EXPECT_EQ(ids.GuanJianZiId, 211);
}

TEST(TaskRulesTest, AnIncompleteOrStaleChoiceIsRefusedInOrder)
{
    const Catalogue c;
    using C = TaskRules::Choice;
    // With several parts missing, the shop is asked for first, then the item, then the keyword.
    // The later rows have every part set but one id that is unknown or belongs to another parent.
    const struct {
        C choice;
        QString refusal;
    } cases[] = {
        {C{std::nullopt, std::nullopt, std::nullopt}, QStringLiteral("请先选择店铺")},
        {C{20, std::nullopt, std::nullopt}, QStringLiteral("请先选择货号")},
        {C{20, 21, std::nullopt}, QStringLiteral("请先选择关键字")},
        // Another item's keyword, even with the same text.
        {C{20, 21, 111}, QStringLiteral("没找到这个关键字,请刷新一下重新添加")},
        {C{20, 21, 999}, QStringLiteral("没找到这个关键字,请刷新一下重新添加")},
        {C{30, 21, 211}, QStringLiteral("没找到这个店铺,请刷新一下")},
        // Another shop's item, even with the same number.
        {C{10, 21, 211}, QStringLiteral("没找到这个货号,请刷新一下")},
    };
    for (const auto& k : cases) {
        const auto resolved = TaskRules::resolve(c.shops, c.items, c.keywords, k.choice);
        // The assertion has to come first, because std::get throws when the variant holds the
        // other alternative.
        ASSERT_TRUE(std::holds_alternative<QString>(resolved)) << k.refusal.toStdString();
        EXPECT_EQ(std::get<QString>(resolved), k.refusal);
    }
}

TEST(TaskRulesTest, OnePerDayComparesBuyerKeywordAndDayInTheTasksShop)
{
    DianPuList shops = Catalogue().shops;
    RenWuLists tasks;
    CRenWu done = Sample::task(20, 7, 2018, 3, 7);
    done.GuanJianZiId = 211;
    done.RenWuId = 77;
    CRenWu other = Sample::task(20, 8, 2018, 3, 7);
    other.RenWuId = 76;
    // List 1 belongs to shop 20, which stands at position 1 in shops. The task for buyer 8 is
    // there to show that a different buyer's task does not block.
    tasks[1] << other << done;

    const struct {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*vary)(CRenWu&);
        bool blocked;
    } cases[] = {
        {"the same", [](CRenWu&) {}, true},
        {"another item, type and amounts",
         [](CRenWu& t) {
             t.HuoHaoId = 99;
             t.LeiXing = 2;
             t.BenJin *= 2;
             t.YongJin *= 2;
         },
         true},
        {"another day", [](CRenWu& t) { t.Ri = 8; }, false},
        {"another month", [](CRenWu& t) { t.Yue = 4; }, false},
        {"another year", [](CRenWu& t) { t.Nian = 2019; }, false},
        {"another keyword", [](CRenWu& t) { t.GuanJianZiId = 111; }, false},
        {"another buyer", [](CRenWu& t) { t.YuMiaoId = 9; }, false},
        {"another shop", [](CRenWu& t) { t.DianPuId = 10; }, false},
        {"the task itself, being changed", [](CRenWu& t) { t.RenWuId = 77; }, false},
        {"another task changed onto it", [](CRenWu& t) { t.RenWuId = 76; }, true},
    };
    for (const auto& c : cases) {
        CRenWu task = done;
        // The number -1 matches no stored task, so the copy counts as new. It is set before vary
        // runs because two cases choose their own number: with 77 the only equal task is the task
        // itself and nothing blocks, while with 76 task 77 still does.
        task.RenWuId = -1;
        c.vary(task);
        EXPECT_EQ(TaskRules::doneThatDay(shops, tasks, task), c.blocked) << c.what;
    }
}

TEST(TaskRulesTest, ATaskRowNamesItsItemAndKeywordOrLeavesThemEmpty)
{
    const Catalogue c;
    CRenWu task = Sample::task(20, 2, 2018, 3, 7);
    task.RenWuId = 42;
    task.HuoHaoId = 21;
    task.GuanJianZiId = 211;
    const CYuTang lili = kBuyers[1];
    EXPECT_EQ(
        TaskRules::taskCells(task, lili, QStringLiteral("专卖店"), c.items, c.keywords),
        (QStringList{QStringLiteral("42"), QStringLiteral("lili"), QStringLiteral("wx_lili"), QStringLiteral("专卖店"),
                     QStringLiteral("A1"), QStringLiteral("连衣裙"), QStringLiteral("2018年3月7日")}));
    // Neither id is in the catalogue. The cells must stay in place and empty; dropping them would
    // move the day into column 4.
    task.HuoHaoId = 5;
    task.GuanJianZiId = 6;
    const QStringList cells = TaskRules::taskCells(task, lili, QStringLiteral("专卖店"), c.items, c.keywords);
    EXPECT_EQ(cells[4], QString());
    EXPECT_EQ(cells[5], QString());
}

TEST(TaskRulesTest, ATaskIsFoundByNumberInItsShopOrAnywhere)
{
    RenWuLists tasks;
    CRenWu first = Sample::task(10, 1, 2018, 1, 1);
    first.RenWuId = 5;
    CRenWu second = Sample::task(20, 1, 2018, 1, 2);
    second.RenWuId = 6;
    tasks[0] << first;
    // Lists 1 and 2 are left without tasks, so the wide search has to carry on past them to reach
    // number 6.
    tasks[3] << second;
    EXPECT_EQ(TaskRules::findTask(tasks[0], 6), std::nullopt);
    // This stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(TaskRules::findTaskAnywhere(tasks, 6));
    EXPECT_EQ(TaskRules::findTaskAnywhere(tasks, 6)->Ri, 2);
    EXPECT_EQ(TaskRules::findTaskAnywhere(tasks, 7), std::nullopt);
}

} // namespace
