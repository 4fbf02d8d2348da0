/*
 * Checks how the plain records behave in memory, without a database: their starting values, the
 * cutting of long texts, equality, merging and the sharing of copied lists. These rules depend on
 * each other. An id's starting value decides whether a merge from a fresh record keeps the
 * target's id, and the value that means "keep" is 0 for a buyer but -1 for an item. Equality
 * leaves out one field for buyers and another for items, so a test that needs the omitted field
 * compares it by itself.
 */
#include "store/Records.h"

#include "tests/support/SampleRecords.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The starting ids are not uniform, and merging depends on them, so a changed default can alter
// which ids a merge overwrites.
TEST(RecordsTest, DefaultsOfEveryRecord)
{
    const CDianPu shop;
    EXPECT_EQ(shop.DianPuId, -1);
    const CHuoHao item;
    EXPECT_EQ(item.HuoHaoId, -1);
    EXPECT_EQ(item.DianPuId, -1);
    EXPECT_EQ(item.BenJin, 0);
    const CGuanJianZi keyword;
    EXPECT_EQ(keyword.HuoHaoId, -1);
    EXPECT_EQ(keyword.GuanJianZiId, -1);
    const CGuiShuWeiXin weixin;
    EXPECT_EQ(weixin.WeiXinId, 0);
    const CYuTang buyer;
    // Unlike YuTangId, this does not start at the 0 that a merge skips. Merging a fresh buyer
    // therefore keeps the target's YuTangId but sets its WeiXinId to -1.
    EXPECT_EQ(buyer.WeiXinId, -1);
    EXPECT_EQ(buyer.YuTangId, 0);
    EXPECT_EQ(buyer.XingBie, 2);
    EXPECT_EQ(buyer.AnQuan, 0);
    EXPECT_EQ(buyer.XinYu, 0);
    EXPECT_EQ(buyer.NianLing, 0);
    const CRenWu task;
    EXPECT_EQ(task.HuoHaoId, -1);
    EXPECT_EQ(task.DianPuId, -1);
    EXPECT_EQ(task.RenWuId, -1);
    EXPECT_EQ(task.YuMiaoId, -1);
    EXPECT_EQ(task.YongJin, -1);
    // Starts at 0, unlike the task's ids above; TaskMerge sets it to -1 by hand where the target's
    // keyword is to be kept.
    EXPECT_EQ(task.GuanJianZiId, 0);
    EXPECT_EQ(task.BenJin, 0);
    EXPECT_EQ(task.Nian, 0);
    EXPECT_EQ(task.LeiXing, 0);
    const CFenZu group;
    EXPECT_EQ(group.FenZuId, -1);
    const CDuanYu phrase;
    EXPECT_EQ(phrase.FenZuId, -1);
    EXPECT_EQ(phrase.DuanYuId, -1);
    EXPECT_TRUE(shop.DianPu.isEmpty() && buyer.BeiZhu.isEmpty() && phrase.DuanYu.isEmpty());
}

// Lengths are counted in UTF-16 units, so 21 Chinese characters fit where 21 Latin letters do.
TEST(RecordsTest, TextsAreCutAtCapacityMinusOne)
{
    struct Case {
        QString input;
        int expectedLength;
    };
    const QString shopName21 = QString(21, u'店');
    // The limit for a shop name is 21: exactly 21 stays whole, while 22 and 40 are both cut to 21.
    // An empty text stays empty.
    const Case cases[] = {
        {shopName21, 21},
        {shopName21 + u'铺', 21},
        {QString(40, u'x'), 21},
        {QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        CDianPu shop;
        shop.DianPu = c.input;
        EXPECT_EQ(shop.DianPu.str().size(), c.expectedLength);
        // The start of the text is what survives; the end is dropped without an error.
        EXPECT_EQ(shop.DianPu.str(), c.input.left(c.expectedLength));
    }
    CDuanYu phrase;
    // Other fields have limits of their own: 800 units become 799 here, while the group name below
    // is kept whole at 29.
    phrase.DuanYu = QString(800, u'语');
    EXPECT_EQ(phrase.DuanYu.str().size(), 799);
    CFenZu group;
    group.FenZu = QString(29, u'组');
    EXPECT_EQ(group.FenZu.str().size(), 29);
}

TEST(RecordsTest, CutNeverLeavesHalfACharacter)
{
    // 20 characters, then one that takes two code units: cutting at 21 units would split it.
    const QString name = QString(20, u'a') + QString::fromUcs4(U"\U0001F600") + u'b';
    CDianPu shop;
    shop.DianPu = name;
    // The emoji would fill units 21 and 22, and it goes as a whole, so the result is 20 long and
    // not 21.
    EXPECT_EQ(shop.DianPu.str(), QString(20, u'a'));
}

// Both ids are set to values other than 0 and -1, so a test can see whether they were kept,
// replaced or compared.
CYuTang sampleBuyer()
{
    CYuTang b = Sample::buyer(QStringLiteral("旺旺"));
    b.YuTangId = 7;
    b.WeiXinId = 2;
    return b;
}

TEST(RecordsTest, BuyerEqualityIgnoresOnlyTheCreditLevel)
{
    const CYuTang a = sampleBuyer();
    CYuTang b = a;
    // Code that has to notice a new credit level cannot rely on operator== and must compare XinYu
    // itself.
    b.XinYu = 9;
    EXPECT_TRUE(a == b);

    // Each entry changes one field. The new value must differ from the one in sampleBuyer, or the
    // records stay equal and the check fails. A field added to the comparison needs an entry here.
    const std::function<void(CYuTang&)> changes[] = {
        [](CYuTang& r) { r.YuTangId = 8; },
        [](CYuTang& r) { r.WangWang = QStringLiteral("旺"); },
        [](CYuTang& r) { r.WeiXin = QStringLiteral("WX_旺旺"); },
        [](CYuTang& r) { r.AnQuan = 3; },
        [](CYuTang& r) { r.WeiXinId = 3; },
        [](CYuTang& r) { r.XingMing = QStringLiteral("李四"); },
        [](CYuTang& r) { r.ShouJi = QString(); },
        [](CYuTang& r) { r.XingBie = 0; },
        [](CYuTang& r) { r.NianLing = 31; },
        [](CYuTang& r) { r.Sheng = QString(); },
        [](CYuTang& r) { r.Shi = QString(); },
        [](CYuTang& r) { r.Qu = QString(); },
        [](CYuTang& r) { r.XiangXi = QString(); },
        [](CYuTang& r) { r.BeiZhu = QStringLiteral("备注 "); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Starts from a fresh copy, so each inequality rests on a single field and not on earlier
        // changes.
        CYuTang changed = a;
        changes[i](changed);
        EXPECT_FALSE(a == changed);
    }
}

TEST(RecordsTest, ItemEqualityIgnoresOnlyTheId)
{
    CHuoHao a;
    a.HuoHaoId = 1;
    a.DianPuId = 2;
    a.HuoHao = QStringLiteral("A-1");
    a.BianTi = QStringLiteral("标题");
    a.LianJie = QStringLiteral("https://x");
    a.BenJin = 99;
    CHuoHao b = a;
    // An item just typed in, with no id yet, can therefore equal a stored one.
    b.HuoHaoId = 5;
    EXPECT_TRUE(a == b);
    b.LianJie = QStringLiteral("https://y");
    EXPECT_FALSE(a == b);
    // Goes back to the original, so the next inequality is due to the next field alone.
    b = a;
    b.BenJin = 98;
    EXPECT_FALSE(a == b);
    b = a;
    b.DianPuId = 3;
    EXPECT_FALSE(a == b);
}

TEST(RecordsTest, BuyerMergeKeepsIdsWhereTheSourceHasZero)
{
    CYuTang target = sampleBuyer();
    CYuTang source = sampleBuyer();
    source.YuTangId = 0;
    source.WeiXinId = 0;
    source.WangWang = QStringLiteral("新旺旺");
    source.XinYu = 5;
    // merge changes the target in place and also returns the merged record, so both are checked.
    const CYuTang result = target.merge(source);
    EXPECT_EQ(target.YuTangId, 7);
    EXPECT_EQ(target.WeiXinId, 2);
    EXPECT_EQ(target.WangWang, QStringLiteral("新旺旺"));
    EXPECT_EQ(target.XinYu, 5);
    // This equality does not cover XinYu, which is why the target's credit level is checked
    // separately above.
    EXPECT_TRUE(result == target);

    source.YuTangId = 11;
    // For a buyer -1 is an ordinary value and replaces the target's 2; only 0 means that the id is
    // kept.
    source.WeiXinId = -1;
    target.merge(source);
    EXPECT_EQ(target.YuTangId, 11);
    EXPECT_EQ(target.WeiXinId, -1);
}

TEST(RecordsTest, ItemMergeKeepsIdsWhereTheSourceHasMinusOne)
{
    CHuoHao target;
    target.HuoHaoId = 4;
    target.DianPuId = 2;
    // Both ids of the source are still at their default of -1, so the target's 4 and 2 survive.
    CHuoHao source;
    source.HuoHao = QStringLiteral("B-2");
    source.BenJin = 15;
    target.merge(source);
    EXPECT_EQ(target.HuoHaoId, 4);
    EXPECT_EQ(target.DianPuId, 2);
    EXPECT_EQ(target.HuoHao, QStringLiteral("B-2"));
    EXPECT_EQ(target.BenJin, 15);
    // The ids are decided one by one: DianPuId is now taken over while HuoHaoId is still -1.
    source.DianPuId = 3;
    EXPECT_EQ(target.merge(source).DianPuId, 3);
}

TEST(RecordsTest, TaskMerge)
{
    CRenWu target;
    target.RenWuId = 10;
    target.DianPuId = 1;
    target.HuoHaoId = 2;
    target.GuanJianZiId = 3;
    target.YuMiaoId = 4;
    target.Nian = 2018;
    target.Yue = 11;
    target.Ri = 9;

    // RenWuId, HuoHaoId and YuMiaoId stay at -1, so the target keeps 10, 2 and 4, while DianPuId 5
    // replaces 1.
    CRenWu source;
    source.DianPuId = 5;
    source.Nian = 2019;
    source.Yue = 1;
    source.Ri = 2;
    source.BenJin = 100;
    source.YongJin = 8;
    source.LeiXing = 1;
    source.GuanJianZiId = -1;
    target.merge(source);
    EXPECT_EQ(target.RenWuId, 10);
    EXPECT_EQ(target.DianPuId, 5);
    EXPECT_EQ(target.HuoHaoId, 2);
    EXPECT_EQ(target.GuanJianZiId, 3);
    EXPECT_EQ(target.YuMiaoId, 4);
    EXPECT_EQ(target.Nian, 2019);
    EXPECT_EQ(target.Yue, 1);
    EXPECT_EQ(target.Ri, 2);
    EXPECT_EQ(target.BenJin, 100);
    EXPECT_EQ(target.YongJin, 8);
    EXPECT_EQ(target.LeiXing, 1);

    const CRenWu before = target;
    // A negative year cancels the whole merge, not just the date: neither RenWuId 99 nor BenJin 1
    // is taken, and the returned record shows the target's year, 2019.
    CRenWu negativeYear;
    negativeYear.Nian = -1;
    negativeYear.RenWuId = 99;
    negativeYear.BenJin = 1;
    const CRenWu result = target.merge(negativeYear);
    EXPECT_EQ(target.RenWuId, before.RenWuId);
    EXPECT_EQ(target.BenJin, before.BenJin);
    EXPECT_EQ(result.Nian, 2019);
}

// Rests on Qt's implicit sharing: copying a list copies a reference to its elements until one side
// writes.
TEST(RecordsTest, WindowCopiesOfACollectionShareItUntilOneChanges)
{
    RenWuLists loaded;
    for (int i = 0; i < 1000; ++i)
        loaded[0].append(CRenWu());
    RenWuLists windowCopy = loaded;
    // Equal addresses prove that nothing was copied. at() only reads, whereas the non-const
    // operator[] of a list would detach it and spoil the check.
    EXPECT_EQ(&windowCopy[0].at(0), &loaded[0].at(0));
    // This write makes the window's list take its own copy first, so the loaded task keeps its
    // BenJin of 0.
    windowCopy[0][0].BenJin = 5;
    EXPECT_NE(&windowCopy[0].at(0), &loaded[0].at(0));
    EXPECT_EQ(loaded[0][0].BenJin, 0);
    EXPECT_EQ(loaded.size(), 10u);
}

} // namespace
