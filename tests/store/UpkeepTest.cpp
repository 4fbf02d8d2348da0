/*
 * Applies changes to the record lists a window keeps in memory and checks both the answer and what
 * the lists hold afterwards. Most calls answer the position they touched, or -1 when no record
 * matched. Tasks are different: they lie in an array of collections, one for each shop position,
 * so a task is reached through the index of its shop in the shop list, and the two must stay in
 * step. The last test sends the same changes through Upkeep::apply, which picks the lists to edit
 * from a KeptCopies.
 */
#include "store/Upkeep.h"

#include "tests/support/SampleRecords.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

CDianPu shop(qint32 id, const QString& name)
{
    CDianPu s;
    s.DianPuId = id;
    s.DianPu = name;
    return s;
}

QStringList namesOf(const DianPuList& shops)
{
    QStringList names;
    for (const CDianPu& s : shops)
        names << s.DianPu;
    return names;
}

TEST(UpkeepTest, AShopIsRenamedAndRemovedOnlyWhereIdAndNameBothMatch)
{
    const DianPuList loaded = {shop(1, QStringLiteral("旗舰店")), shop(2, QStringLiteral("专卖店")),
                               shop(3, QStringLiteral("专卖店"))};
    // Shops 2 and 3 share a name, so the name alone cannot choose between them. The third case
    // pairs the id of one shop with the name of another, and the last has a known name under an
    // unknown id.
    const struct {
        CDianPu named;
        qsizetype position;
    } cases[] = {
        {shop(2, QStringLiteral("专卖店")), 1},
        {shop(3, QStringLiteral("专卖店")), 2},
        {shop(2, QStringLiteral("旗舰店")), -1},
        {shop(9, QStringLiteral("专卖店")), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named.DianPuId);
        // Each case works on copies of its own, so a rename or removal does not reach the next
        // case.
        DianPuList renamed = loaded;
        EXPECT_EQ(Upkeep::renameShop(renamed, c.named, QStringLiteral("新店")), c.position);
        QStringList expected = namesOf(loaded);
        if (c.position >= 0)
            expected[c.position] = QStringLiteral("新店");
        EXPECT_EQ(namesOf(renamed), expected);
        EXPECT_EQ(renamed.size(), loaded.size());

        DianPuList removed = loaded;
        EXPECT_EQ(Upkeep::removeShop(removed, c.named), c.position);
        EXPECT_EQ(removed.size(), loaded.size() - (c.position >= 0 ? 1 : 0));
        if (c.position >= 0) {
            // The shop after the removed one has taken its place: with position 1 removed, shop 3
            // stands there. When the last shop goes, both sides are past the end and value() gives
            // a default record for each.
            EXPECT_EQ(removed.value(c.position).DianPuId, loaded.value(c.position + 1).DianPuId);
        }
    }
}

TEST(UpkeepTest, AnItemIsFoundByItsIdAndTakesTheNewValuesKeepingItsShop)
{
    HuoHaoList items = {Sample::item(1, QStringLiteral("A")), Sample::item(1, QStringLiteral("B"))};
    items[0].HuoHaoId = 10;
    items[1].HuoHaoId = 11;
    CHuoHao now = items[1];
    // The new values come without usable ids: -1 must not overwrite the stored item id 11 or shop
    // id 1.
    now.HuoHaoId = -1;
    now.DianPuId = -1;
    now.HuoHao = QStringLiteral("B2");
    now.BenJin = 5;
    EXPECT_EQ(Upkeep::replaceItem(items, items[1], now), 1);
    EXPECT_EQ(items[1].HuoHao, QStringLiteral("B2"));
    EXPECT_EQ(items[1].BenJin, 5);
    EXPECT_EQ(items[1].HuoHaoId, 11);
    EXPECT_EQ(items[1].DianPuId, 1);
    EXPECT_EQ(items[0].HuoHao, QStringLiteral("A"));

    // Everything but the id equals a stored item, so a match by any other field would show up
    // here.
    CHuoHao unknown = items[0];
    unknown.HuoHaoId = 99;
    EXPECT_EQ(Upkeep::replaceItem(items, unknown, now), -1);
    EXPECT_EQ(Upkeep::removeItem(items, unknown), -1);
    EXPECT_EQ(Upkeep::removeItem(items, items[0]), 0);
    ASSERT_EQ(items.size(), 1);
    // Item 10 is gone and item 11 has moved down to index 0.
    EXPECT_EQ(items[0].HuoHaoId, 11);
}

TEST(UpkeepTest, AKeywordIsFoundByItsIdEvenWhenAnotherReadsTheSame)
{
    // Three keywords with the same text under the same item; only the ids 20, 21 and 22 tell them
    // apart.
    GuanJianZiList keywords(3);
    for (int i = 0; i < 3; ++i) {
        keywords[i].GuanJianZiId = 20 + i;
        keywords[i].HuoHaoId = 1;
        keywords[i].GuanJianZi = QStringLiteral("连衣裙");
    }
    EXPECT_EQ(Upkeep::renameKeyword(keywords, keywords[2], QStringLiteral("长裙")), 2);
    EXPECT_EQ(keywords[2].GuanJianZi, QStringLiteral("长裙"));
    EXPECT_EQ(keywords[0].GuanJianZi, QStringLiteral("连衣裙"));
    EXPECT_EQ(Upkeep::removeKeyword(keywords, keywords[1]), 1);
    EXPECT_EQ(keywords.size(), 2);
    // With id 21 removed from the middle, id 22 moves from index 2 to index 1.
    EXPECT_EQ(keywords[1].GuanJianZiId, 22);
    // Carries the id just removed, so neither a removal nor a rename finds it again.
    CGuanJianZi gone;
    gone.GuanJianZiId = 21;
    EXPECT_EQ(Upkeep::removeKeyword(keywords, gone), -1);
    EXPECT_EQ(Upkeep::renameKeyword(keywords, gone, QStringLiteral("x")), -1);
}

TEST(UpkeepTest, AWeChatAccountIsRenamedAndRemovedWhereIdAndNameBothMatch)
{
    WeiXinList accounts(2);
    accounts[0].WeiXinId = 1;
    accounts[0].WeiXin = QStringLiteral("客服小美");
    accounts[1].WeiXinId = 2;
    accounts[1].WeiXin = QStringLiteral("客服小丽");
    CGuiShuWeiXin now = accounts[1];
    now.WeiXin = QStringLiteral("售后小丽");
    // Id 2 with the name of account 1: each half matches some account, but no account matches
    // both.
    CGuiShuWeiXin stale = accounts[1];
    stale.WeiXin = QStringLiteral("客服小美");
    EXPECT_EQ(Upkeep::renameWeiXin(accounts, stale, now), -1);
    EXPECT_EQ(Upkeep::renameWeiXin(accounts, accounts[1], now), 1);
    EXPECT_EQ(accounts[1].WeiXin, QStringLiteral("售后小丽"));
    EXPECT_EQ(accounts[1].WeiXinId, 2);
    EXPECT_EQ(Upkeep::removeWeiXin(accounts, stale), -1);
    // After the rename the account is found under its new name, so the record to pass is now, not
    // the one held before.
    EXPECT_EQ(Upkeep::removeWeiXin(accounts, now), 1);
    EXPECT_EQ(accounts.size(), 1);
}

TEST(UpkeepTest, ABuyerIsFoundByTheBuyerEqualityAndMergedKeepingItsIdsWhereTheNewOnesAreZero)
{
    YuTangList buyers = {Sample::buyer(QStringLiteral("tb_a")), Sample::buyer(QStringLiteral("tb_b"))};
    buyers[0].YuTangId = 1;
    buyers[1].YuTangId = 2;
    buyers[1].WeiXinId = 7;
    CYuTang old = buyers[1];
    old.XinYu = 14; // the credit level takes no part in finding a buyer
    CYuTang now = buyers[1];
    // An id of 0 means not given: the stored buyer id 2 stays. The WeiXin id 8 is not zero, so it
    // replaces 7.
    now.YuTangId = 0;
    now.WeiXinId = 8;
    now.XingMing = QStringLiteral("李四");
    EXPECT_EQ(Upkeep::replaceBuyer(buyers, old, now), 1);
    EXPECT_EQ(buyers[1].YuTangId, 2);
    EXPECT_EQ(buyers[1].WeiXinId, 8);
    EXPECT_EQ(buyers[1].XingMing, QStringLiteral("李四"));
    // The stored buyer now has WeiXin id 8 and another name, so the old copy no longer equals it
    // and a second replacement finds nothing.
    EXPECT_EQ(Upkeep::replaceBuyer(buyers, old, now), -1);
    EXPECT_EQ(Upkeep::removeBuyer(buyers, buyers[1]), 1);
    EXPECT_EQ(buyers.size(), 1);
}

TEST(UpkeepTest, GroupsAndPhrasesAreRemovedByTheirIds)
{
    FenZuList groups(2);
    groups[0].FenZuId = 1;
    groups[1].FenZuId = 2;
    DuanYuList phrases(2);
    phrases[0].DuanYuId = 5;
    phrases[1].DuanYuId = 6;
    EXPECT_EQ(Upkeep::removeGroup(groups, groups[1]), 1);
    // Group 1 is still there, but a default group does not match it, so nothing is removed.
    EXPECT_EQ(Upkeep::removeGroup(groups, CFenZu{}), -1);
    EXPECT_EQ(Upkeep::removePhrase(phrases, phrases[0]), 0);
    ASSERT_EQ(phrases.size(), 1);
    EXPECT_EQ(phrases[0].DuanYuId, 6);
}

// Tasks made here differ only in shop and task id, so the tests can follow each one by its
// RenWuId.
CRenWu taskOf(qint32 shopId, qint32 taskId)
{
    CRenWu t = Sample::task(shopId, 1, 2018, 11, 9);
    t.RenWuId = taskId;
    return t;
}

TEST(UpkeepTest, TasksGoToTheirShopsPositionAndFollowTheirChanges)
{
    DianPuList shops;
    // Ids 100 to 110: shop 102 is at index 2, and shop 110 at index 10 is one past the last
    // position.
    for (int i = 0; i < 11; ++i)
        shops << shop(100 + i, QStringLiteral("店%1").arg(i));
    RenWuLists tasks;
    Upkeep::addTask(shops, tasks, taskOf(102, 1));
    Upkeep::addTask(shops, tasks, taskOf(102, 2));
    Upkeep::addTask(shops, tasks, taskOf(110, 3)); // the eleventh shop has no position
    Upkeep::addTask(shops, tasks, taskOf(999, 4));
    // Only tasks 1 and 2 are stored. The tasks of shops 110 and 999 have no collection to go to
    // and are dropped without a failure.
    EXPECT_EQ(tasks[2].size(), 2);
    for (size_t k = 0; k < tasks.size(); ++k) {
        if (k != 2) {
            EXPECT_TRUE(tasks[k].isEmpty()) << k;
        }
    }

    // Same shop, so the task is changed where it stands, and the -1 does not replace its stored id
    // 2.
    CRenWu now = taskOf(102, -1);
    now.GuanJianZiId = 77;
    now.BenJin = 300;
    Upkeep::replaceTask(shops, tasks, tasks[2][1], now);
    EXPECT_EQ(tasks[2][1].RenWuId, 2);
    EXPECT_EQ(tasks[2][1].GuanJianZiId, 77);
    EXPECT_EQ(tasks[2][1].BenJin, 300);

    Upkeep::removeTask(shops, tasks, taskOf(102, 1));
    ASSERT_EQ(tasks[2].size(), 1);
    EXPECT_EQ(tasks[2][0].RenWuId, 2);
    // Task 2 exists, but under shop 102. The search looks only in the collection of the shop the
    // task names, here index 3, which is empty.
    Upkeep::removeTask(shops, tasks, taskOf(103, 2)); // the task is not in that shop's collection
    EXPECT_EQ(tasks[2].size(), 1);
}

TEST(UpkeepTest, ATaskWhoseShopChangesMovesToTheEndOfItsNewShopsCollection)
{
    DianPuList shops;
    for (int i = 0; i < 11; ++i)
        shops << shop(100 + i, QStringLiteral("店%1").arg(i));
    const struct {
        const char* what;
        qint32 oldShop;
        qint32 newShop;
        // Collections left out of this list must be empty. Task 1 moving from 102 to 105 leaves
        // {2} behind and comes after 3, giving {3, 1}. Task 9 of the eleventh shop was held
        // nowhere, yet it still arrives at index 5. A task whose new shop has no position leaves
        // its old collection and is not kept.
        std::vector<std::pair<size_t, QList<qint32>>> after; // task ids of the collections that hold any
    } cases[] = {
        {"within its shop", 102, 102, {{2, {1, 2}}, {5, {3}}}},
        {"to another shop", 102, 105, {{2, {2}}, {5, {3, 1}}}},
        {"to the eleventh shop, which has no position", 102, 110, {{2, {2}}, {5, {3}}}},
        {"from the eleventh shop", 110, 105, {{2, {1, 2}}, {5, {3, 9}}}},
        {"to an unknown shop", 102, 999, {{2, {2}}, {5, {3}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenWuLists tasks;
        tasks[2] << taskOf(102, 1) << taskOf(102, 2);
        tasks[5] << taskOf(105, 3);
        // A copy, not a reference, so it keeps the old shop and values while replaceTask changes
        // the collection it came from.
        const CRenWu old = c.oldShop == 102 ? tasks[2][0] : taskOf(c.oldShop, 9);
        CRenWu now = old;
        now.DianPuId = c.newShop;
        now.BenJin = 777;
        Upkeep::replaceTask(shops, tasks, old, now);
        for (size_t k = 0; k < tasks.size(); ++k) {
            QList<qint32> ids;
            for (const CRenWu& t : tasks[k]) {
                ids << t.RenWuId;
                // A task must lie in the collection of the shop it names: at index 5 each DianPuId
                // has to be 105.
                EXPECT_EQ(t.DianPuId, shops[qsizetype(k)].DianPuId) << k;
                if (t.RenWuId == old.RenWuId) {
                    EXPECT_EQ(t.BenJin, 777);
                }
            }
            const auto expected =
                std::find_if(c.after.begin(), c.after.end(), [k](const auto& held) { return held.first == k; });
            EXPECT_EQ(ids, expected == c.after.end() ? QList<qint32>{} : expected->second) << k;
        }
    }
}

TEST(UpkeepTest, ClosingAShopPositionMovesTheLaterCollectionsUp)
{
    // The first position, one in the middle and the last.
    for (qsizetype closed : {0, 4, 9}) {
        SCOPED_TRACE(closed);
        RenWuLists tasks;
        for (int k = 0; k < kShopPositions; ++k)
            tasks[size_t(k)] << taskOf(k, k);
        Upkeep::closeShopPosition(tasks, closed);
        for (int k = 0; k < kShopPositions - 1; ++k) {
            ASSERT_EQ(tasks[size_t(k)].size(), 1);
            // Task k starts at position k. With 4 closed, positions 0 to 3 keep their tasks,
            // position 4 holds task 5 and position 8 holds task 9. The last position is left
            // empty.
            EXPECT_EQ(tasks[size_t(k)][0].RenWuId, k < closed ? k : k + 1);
        }
        EXPECT_TRUE(tasks.back().isEmpty());
    }
    // Positions outside the array change nothing. That includes -1, the answer of a shop removal
    // that found no match.
    RenWuLists untouched;
    untouched[0] << taskOf(1, 1);
    Upkeep::closeShopPosition(untouched, 10);
    Upkeep::closeShopPosition(untouched, -1);
    EXPECT_EQ(untouched[0].size(), 1);
}

// A window's copies as the common upkeep has them follow each change: the answer is the
// position the change touched, and a kind the window does not keep is left alone.
TEST(UpkeepTest, AChangeIsAppliedToEveryCollectionOfItsKindThatAWindowKeeps)
{
    DianPuList shops = {shop(1, QStringLiteral("甲店")), shop(2, QStringLiteral("乙店")),
                        shop(3, QStringLiteral("丙店"))};
    // Shops 1, 2 and 3 at positions 0, 1 and 2 hold tasks 10, 11 and 12.
    RenWuLists tasks;
    for (int k = 0; k < 3; ++k)
        tasks[size_t(k)] << taskOf(k + 1, 10 + k);
    HuoHaoList items;
    // Holds pointers to the lists above, so apply edits them directly and they must outlive it.
    // Only shops, items and tasks are named.
    const KeptCopies copies{.dianPu = &shops, .huoHao = &items, .renWu = &tasks};

    CHuoHao item = Sample::item(2, QStringLiteral("A-1"));
    item.HuoHaoId = 5;
    EXPECT_EQ(Upkeep::apply(copies, Change<CHuoHao>::added(item)), 0);
    CHuoHao repriced = item;
    repriced.BenJin = 99;
    EXPECT_EQ(Upkeep::apply(copies, Change<CHuoHao>::updated(item, repriced)), 0);
    EXPECT_EQ(items[0].BenJin, 99);

    CRenWu task = taskOf(3, 20);
    // For a task the answer is -1 even though it was stored: the collection of shop 3 now holds 12
    // and 20.
    EXPECT_EQ(Upkeep::apply(copies, Change<CRenWu>::added(task)), -1);
    EXPECT_EQ(tasks[2].size(), 2);

    // The deleted shop's tasks leave with its position; the later shops' move up.
    EXPECT_EQ(Upkeep::apply(copies, Change<CDianPu>::deleted(shop(2, QStringLiteral("乙店")))), 1);
    EXPECT_EQ(namesOf(shops), QStringList({QStringLiteral("甲店"), QStringLiteral("丙店")}));
    // Tasks 12 and 20 have moved from index 2 to index 1 along with their shop, and task 11 of the
    // deleted shop is gone.
    ASSERT_EQ(tasks[1].size(), 2);
    EXPECT_EQ(tasks[1][0].RenWuId, 12);
    EXPECT_TRUE(tasks[2].isEmpty());

    // Not kept, never sent, or not held: nothing changes.
    EXPECT_EQ(Upkeep::apply(copies, Change<CYuTang>::added(Sample::buyer(QStringLiteral("b")))), -1);
    CFenZu group;
    group.FenZuId = 1;
    EXPECT_EQ(Upkeep::apply(KeptCopies{}, Change<CFenZu>::added(group)), -1);
    FenZuList groups = {group};
    // The group is in the list, and still an update of a group is not applied: the answer is -1.
    EXPECT_EQ(Upkeep::apply({.fenZu = &groups}, Change<CFenZu>::updated(group, group)), -1);
    EXPECT_EQ(groups.size(), 1);
    // No shop has id 9, so no position closes and the tasks stay where they are.
    EXPECT_EQ(Upkeep::apply(copies, Change<CDianPu>::deleted(shop(9, QStringLiteral("无此店")))), -1);
    EXPECT_EQ(tasks[1].size(), 2);
}

} // namespace
