/*
 * Checks which buyers the filter lists and how many days since their latest task it reports. Small
 * hand-worked cases fix the rules for one shop, for all shops and for the buyer attributes. A
 * second implementation, Direct::run, applies the same rules with plain nested loops, and the last
 * test compares both on thousands of random accounts. The helpers at the top build buyers, tasks
 * and criteria around one fixed day.
 */
#include "tasks/AssistantFilter.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using AssistantFilter::Criteria;
using AssistantFilter::kNoTask;
using AssistantFilter::Listed;

// A fixed day keeps the results independent of the clock. Being the first of a month, it puts
// yesterday's task into another month.
const QDate kToday(2019, 2, 1);

// The defaults are high enough to pass every minimum level used here, so a test that names only
// the id is decided by the tasks.
CYuTang buyer(qint32 id, qint32 anQuan = 5, qint32 xinYu = 15, qint32 owner = 1, qint32 xingBie = 1)
{
    CYuTang b;
    b.YuTangId = id;
    b.WangWang = QStringLiteral("buyer%1").arg(id);
    b.AnQuan = anQuan;
    b.XinYu = xinYu;
    b.WeiXinId = owner;
    b.XingBie = xingBie;
    return b;
}

CRenWu taskOn(qint32 buyerId, const QDate& day)
{
    CRenWu t;
    t.YuMiaoId = buyerId;
    t.Nian = day.year();
    t.Yue = day.month();
    t.Ri = day.day();
    return t;
}

// Negative days give a date after kToday: -3 is 4 February 2019.
CRenWu taskDaysAgo(qint32 buyerId, int days)
{
    return taskOn(buyerId, kToday.addDays(-days));
}

// A shop's place in this list selects its collection in the tasks; the ids from 100 up differ from
// the places, so mixing the two would show.
DianPuList shopsOf(int count)
{
    DianPuList shops;
    for (int i = 0; i < count; ++i) {
        CDianPu s;
        s.DianPuId = 100 + i;
        s.DianPu = QStringLiteral("店铺%1").arg(i);
        shops << s;
    }
    return shops;
}

// shop is a position, not a shop id. Safety, credit, owner and gender keep their defaults, which
// let everyone through.
Criteria oneShop(qint32 interval, qsizetype shop = 0)
{
    Criteria c;
    c.interval = interval;
    c.shop = shop;
    c.today = kToday;
    return c;
}

Criteria allShops(qint32 interval)
{
    Criteria c = oneShop(interval);
    // No shop set is what asks for all shops.
    c.shop.reset();
    return c;
}

// The listed buyers as (buyer id, interval) pairs.
QList<std::pair<qint32, qint64>> listed(const YuTangList& buyers, const QList<Listed>& result)
{
    QList<std::pair<qint32, qint64>> pairs;
    // The filter answers with positions in buyers; they are turned into ids here so that the
    // expectations read more easily.
    for (const Listed& l : result)
        pairs.append({buyers[l.buyer].YuTangId, l.interval});
    return pairs;
}

TEST(AssistantFilterTest, ElapsedDaysAreCalendarDays)
{
    const struct {
        int nian, yue, ri;
        QDate today;
        qint64 days;
    } cases[] = {
        {2019, 1, 31, QDate(2019, 2, 1), 1},                                       // 30-day months would make it 0
        {2018, 12, 31, QDate(2019, 1, 1), 1},                                      // and this one 5
        {2019, 1, 31, QDate(2019, 3, 1), 29}, {2020, 2, 28, QDate(2020, 3, 1), 2}, // leap year
        {2019, 2, 1, QDate(2019, 2, 1), 0},   {2019, 2, 4, QDate(2019, 2, 1), -3}, // dated later
        {2018, 2, 1, QDate(2019, 2, 1), 365}, {2016, 2, 1, QDate(2017, 2, 1), 366},
        {2019, 2, 31, QDate(2019, 3, 3), 0}, // no such day: counts on from 1 February
        {2018, 13, 1, QDate(2019, 1, 1), 0}, // month 13 is January of the next year
        {2019, 0, 1, QDate(2018, 12, 1), 0}, // month 0 is December of the year before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nian << '-' << c.yue << '-' << c.ri);
        CRenWu t;
        t.Nian = c.nian;
        t.Yue = c.yue;
        t.Ri = c.ri;
        EXPECT_EQ(AssistantFilter::elapsedDays(t, c.today), c.days);
    }
    // The seed is fixed, so each run draws the same dates. 60000 days from 1950 reach into 2114,
    // and either date may be the earlier one.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i) {
        const QDate day = QDate(1950, 1, 1).addDays(random.bounded(60000));
        const QDate today = QDate(1950, 1, 1).addDays(random.bounded(60000));
        EXPECT_EQ(AssistantFilter::elapsedDays(taskOn(1, day), today), day.daysTo(today))
            << day.toString(Qt::ISODate).toStdString();
    }
}

TEST(AssistantFilterTest, OneShopListsBuyersWhoseLatestTaskThereIsOldEnoughOrWhoHaveNone)
{
    const YuTangList buyers{buyer(1), buyer(2), buyer(3), buyer(4), buyer(5), buyer(6), buyer(7), buyer(8)};
    RenWuLists tasks;
    // Buyers 4 and 8 have a task entered after a later-dated one: yesterday's work recorded today.
    tasks[0] = {taskDaysAgo(1, 19), taskDaysAgo(2, 20),  taskDaysAgo(4, 3), taskDaysAgo(4, 40), taskDaysAgo(5, 0),
                taskDaysAgo(6, 1),  taskDaysAgo(7, 365), taskDaysAgo(8, 0), taskDaysAgo(8, 30)};
    tasks[1] = {taskDaysAgo(3, 1)}; // another shop's task does not count
    auto expect = [&](const char* name, const Criteria& criteria, const QList<std::pair<qint32, qint64>>& expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listed(buyers, AssistantFilter::run(buyers, shopsOf(2), tasks, criteria)), expected);
    };
    // Buyer 4 has tasks 3 and 40 days old; the smaller number counts, 3 is below 20, and the buyer
    // is out although the older task was entered last.
    expect("interval 20: 19 days out, 20 in, none 暂无, the latest date decides", oneShop(20),
           {{2, 20}, {3, kNoTask}, {7, 365}});
    // 0 is not below 0, so the interval alone would let buyers 5 and 8 in; a task of today shuts a
    // buyer out by a rule of its own.
    expect("interval 0: a task of today is still out", oneShop(0),
           {{1, 19}, {2, 20}, {3, kNoTask}, {4, 3}, {6, 1}, {7, 365}});
    expect("interval 1 keeps yesterday's task", oneShop(1), {{1, 19}, {2, 20}, {3, kNoTask}, {4, 3}, {6, 1}, {7, 365}});
    expect("interval 366: only buyers without task", oneShop(366), {{3, kNoTask}});
    // Only buyer 3 is missing: its task in this shop is one day old.
    expect("the second shop", oneShop(20, 1),
           {{1, kNoTask}, {2, kNoTask}, {4, kNoTask}, {5, kNoTask}, {6, kNoTask}, {7, kNoTask}, {8, kNoTask}});
    // kShopPositions is the first position past the end of the tasks, so the shop counts as one
    // without tasks and lists everyone.
    expect("a shop without position has no tasks", oneShop(20, kShopPositions),
           {{1, kNoTask},
            {2, kNoTask},
            {3, kNoTask},
            {4, kNoTask},
            {5, kNoTask},
            {6, kNoTask},
            {7, kNoTask},
            {8, kNoTask}});
}

TEST(AssistantFilterTest, OneShopCountsCalendarDaysAcrossMonthAndYearEnds)
{
    const YuTangList buyers{buyer(1)};
    RenWuLists tasks;
    tasks[0] = {taskOn(1, QDate(2019, 1, 31))};
    Criteria onFirstFebruary = oneShop(0);
    EXPECT_EQ(listed(buyers, AssistantFilter::run(buyers, shopsOf(1), tasks, onFirstFebruary)),
              (QList<std::pair<qint32, qint64>>{{1, 1}}));
    // From 31 January to 1 March 2019 is 1 + 28 = 29 days, which just meets an interval of 29.
    Criteria onFirstMarch = oneShop(29);
    onFirstMarch.today = QDate(2019, 3, 1);
    EXPECT_EQ(listed(buyers, AssistantFilter::run(buyers, shopsOf(1), tasks, onFirstMarch)),
              (QList<std::pair<qint32, qint64>>{{1, 29}}));
    tasks[0] = {taskOn(1, QDate(2018, 12, 31))};
    Criteria onNewYear = oneShop(2);
    onNewYear.today = QDate(2019, 1, 1);
    // One day has passed over the year's end, fewer than the 2 asked for.
    EXPECT_TRUE(AssistantFilter::run(buyers, shopsOf(1), tasks, onNewYear).isEmpty());
}

TEST(AssistantFilterTest, AllShopsLeavesOutABuyerWithAnyRecentTaskAndShowsItsLatestTask)
{
    const YuTangList buyers{buyer(1), buyer(2), buyer(3), buyer(4), buyer(5)};
    RenWuLists tasks;
    // Buyer 1 has tasks 100 and 5 days old in different shops; at interval 20 the 5 puts it out.
    // Buyer 2 has 30 and 60, stays, and shows 30.
    tasks[0] = {taskDaysAgo(1, 100), taskDaysAgo(2, 30), taskDaysAgo(4, 0)};
    tasks[1] = {taskDaysAgo(1, 5), taskDaysAgo(2, 60), taskDaysAgo(5, -3)};
    tasks[2] = {taskDaysAgo(3, 1)}; // a third collection beyond the two shops is not read
    auto expect = [&](const char* name, const Criteria& criteria, const QList<std::pair<qint32, qint64>>& expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listed(buyers, AssistantFilter::run(buyers, shopsOf(2), tasks, criteria)), expected);
    };
    expect("an old task in one shop and a recent one in another", allShops(20), {{2, 30}, {3, kNoTask}});
    // Unlike with one shop, a task of today is no bar here: buyer 4 stays with 0. Buyer 5 is out,
    // as -3 is below 0.
    expect("interval 0 keeps a task of today", allShops(0), {{1, 5}, {2, 30}, {3, kNoTask}, {4, 0}});
    expect("a negative interval keeps a task dated later", allShops(-3),
           {{1, 5}, {2, 30}, {3, kNoTask}, {4, 0}, {5, -3}});
    // Without shops no task collection is read, so nobody has a task.
    EXPECT_EQ(listed(buyers, AssistantFilter::run(buyers, {}, tasks, allShops(20))),
              (QList<std::pair<qint32, qint64>>{{1, kNoTask}, {2, kNoTask}, {3, kNoTask}, {4, kNoTask}, {5, kNoTask}}));
}

TEST(AssistantFilterTest, AllShopsHandsATaskToTheFirstBuyerStillListedWithItsId)
{
    // Three buyers share id 7: the recent task removes the first, the old one dates the second.
    const YuTangList buyers{buyer(7, 1), buyer(7, 2), buyer(7, 3)};
    RenWuLists tasks;
    // The order of the tasks matters. Were the 50 first, it would date the first buyer, the 2
    // would then remove that buyer, and the other two would both stay without a task.
    tasks[0] = {taskDaysAgo(7, 2), taskDaysAgo(7, 50)};
    const QList<Listed> result = AssistantFilter::run(buyers, shopsOf(1), tasks, allShops(20));
    EXPECT_EQ(result, (QList<Listed>{{1, 50}, {2, kNoTask}}));
    // One shop: every buyer with the id has the same latest task.
    EXPECT_TRUE(AssistantFilter::run(buyers, shopsOf(1), tasks, oneShop(20)).isEmpty());
    EXPECT_EQ(AssistantFilter::run(buyers, shopsOf(1), tasks, oneShop(1)), (QList<Listed>{{0, 2}, {1, 2}, {2, 2}}));
}

// No tasks are passed, so the attributes alone decide. Each case runs for one shop and for all
// shops, which must agree.
TEST(AssistantFilterTest, SafetyAndCreditAreMinimumLevelsOwnerAndGenderExactUnlessOpen)
{
    const YuTangList buyers{buyer(1, 2, 5, 1, 0), buyer(2, 3, 6, 2, 1), buyer(3, 4, 11, 1, 2), buyer(4, 5, 15, -1, 2),
                            buyer(5, 0, 0, 2, 0)};
    auto expect = [&](const char* name, auto change, const QList<qint32>& expected) {
        SCOPED_TRACE(name);
        Criteria one = oneShop(20);
        change(one);
        Criteria all = one;
        all.shop.reset();
        for (const Criteria& criteria : {one, all}) {
            QList<qint32> ids;
            for (const Listed& l : AssistantFilter::run(buyers, shopsOf(1), {}, criteria))
                ids << buyers[l.buyer].YuTangId;
            EXPECT_EQ(ids, expected);
        }
    };
    // The name speaks of safety levels, the expectation of ids: levels 3, 4 and 5 belong to buyers
    // 2, 3 and 4.
    expect("safety 3 lists 3, 4 and 5", [](Criteria& c) { c.safety = 3; }, {2, 3, 4});
    expect("credit 1钻 lists 6 and above", [](Criteria& c) { c.credit = 6; }, {2, 3, 4});
    expect("the first entries let everyone through", [](Criteria&) {}, {1, 2, 3, 4, 5});
    expect("owner", [](Criteria& c) { c.owner = 2; }, {2, 5});
    expect("owner of nobody", [](Criteria& c) { c.owner = 9; }, {});
    expect("gender 未知", [](Criteria& c) { c.gender = 2; }, {3, 4});
    expect("gender 男", [](Criteria& c) { c.gender = 0; }, {1, 5});
    // Safety leaves 2, 3 and 4, credit 11 leaves 3 and 4, and owner 1 leaves only 3, as buyer 4
    // has owner -1.
    expect("all together",
           [](Criteria& c) {
               c.safety = 3;
               c.credit = 11;
               c.owner = 1;
               c.gender = 2;
           },
           {3});
}

// The filter written down as its rule reads, comparing every buyer with every task.
namespace Direct {

bool passes(const CYuTang& b, const Criteria& c)
{
    if (b.AnQuan < c.safety || b.XinYu < c.credit)
        return false;
    // An unset owner or gender is open. Because that is told apart from every number, owner -1 can
    // be asked for like any other.
    if (c.owner && b.WeiXinId != *c.owner)
        return false;
    return !c.gender || b.XingBie == *c.gender;
}

// One shop and all shops follow different rules. With one shop each buyer is judged by its own
// latest task; with all shops each task is dealt to a single buyer, so the order of the tasks
// counts.
QList<Listed> run(const YuTangList& buyers, const DianPuList& shops, const RenWuLists& tasks, const Criteria& c)
{
    QList<Listed> result;
    if (c.shop) {
        const RenWuList none;
        const RenWuList& shopTasks = *c.shop < kShopPositions ? tasks[size_t(*c.shop)] : none;
        for (qsizetype b = 0; b < buyers.size(); ++b) {
            // kNoTask has to be larger than any real number of days, or std::min would not let the
            // first task replace it.
            qint64 interval = kNoTask;
            for (const CRenWu& t : shopTasks) {
                if (t.YuMiaoId == buyers[b].YuTangId)
                    interval = std::min(interval, AssistantFilter::elapsedDays(t, c.today));
            }
            // A task of today excludes even at interval 0 or below; a buyer without a task passes
            // any interval.
            if (interval != kNoTask && (interval < c.interval || interval == 0))
                continue;
            if (passes(buyers[b], c))
                result.append({b, interval});
        }
        return result;
    }
    // Everyone starts out listed, and the tasks then date or remove them.
    for (qsizetype b = 0; b < buyers.size(); ++b)
        result.append({b, kNoTask});
    // Shops beyond the last position have no collection to read.
    for (qsizetype s = 0; s < shops.size() && s < kShopPositions; ++s) {
        for (const CRenWu& t : tasks[size_t(s)]) {
            const qint64 d = AssistantFilter::elapsedDays(t, c.today);
            for (qsizetype i = 0; i < result.size(); ++i) {
                if (buyers[result[i].buyer].YuTangId != t.YuMiaoId)
                    continue;
                // Any recent task removes the buyer, even if an older one has already dated it.
                if (d < c.interval)
                    result.removeAt(i);
                else
                    result[i].interval = std::min(result[i].interval, d);
                // A task is used up by the first listed buyer with its id. Going on would let one
                // recent task remove every buyer sharing that id.
                break;
            }
        }
    }
    // The attributes come last because a buyer they rule out still takes the tasks of its id.
    // Filtered earlier, a recent task meant for that buyer would remove the next one with the same
    // id instead.
    result.removeIf([&](const Listed& l) { return !passes(buyers[l.buyer], c); });
    return result;
}

} // namespace Direct

// A small account: buyers with repeated and scattered ids, several tasks a day, tasks of
// unknown buyers, dates on both sides of today, sometimes more shops than positions.
struct Account {
    YuTangList buyers;
    DianPuList shops;
    RenWuLists tasks;
};

Account generate(QRandomGenerator& random)
{
    Account a;
    // One account in four draws its ids from millions, negative ones included; the others use a
    // narrow range starting at 0.
    const bool scattered = random.bounded(4) == 0;
    const int buyers = random.bounded(40);
    // The range is a third wider than the number of buyers: 30 buyers draw from 40 ids, which
    // gives both repeats and gaps. At least 1 keeps the range from being empty without buyers.
    const int idRange = std::max(1, buyers + buyers / 3);
    for (int i = 0; i < buyers; ++i) {
        const qint32 id = scattered ? qint32(random.bounded(-2000000, 2000000)) : qint32(random.bounded(idRange));
        // The upper bounds are exclusive: safety 0 to 5, credit 0 to 15, owner -1 to 2, gender 0
        // to 2.
        a.buyers << buyer(id, random.bounded(6), random.bounded(16), random.bounded(-1, 3), random.bounded(3));
    }
    a.shops = shopsOf(random.bounded(12));
    const int days = 1 + random.bounded(60);
    // There can be up to 11 shops, but only those with a position can hold tasks.
    for (int s = 0; s < std::min<int>(int(a.shops.size()), kShopPositions); ++s) {
        const int count = random.bounded(80);
        for (int t = 0; t < count; ++t) {
            // About seven tasks in eight go to an existing buyer. The rest draw an id reaching
            // just past both ends of the narrow range, so some match nobody. The check for an
            // empty list comes first, as there is then no buyer to pick.
            const qint32 id = !a.buyers.isEmpty() && random.bounded(8) != 0
                                  ? a.buyers[random.bounded(int(a.buyers.size()))].YuTangId
                                  : qint32(random.bounded(-5, idRange + 5));
            // Dates run from 5 days after kToday back to days - 1 before it, in no order.
            a.tasks[size_t(s)] << taskDaysAgo(id, random.bounded(-5, days));
        }
    }
    return a;
}

Criteria randomCriteria(QRandomGenerator& random, const Account& a)
{
    Criteria c;
    c.today = kToday;
    // -6 to 44 overlaps the ages of the tasks on both sides, so the interval can fall on an exact
    // age.
    c.interval = random.bounded(-6, 45);
    // One number more than there are shops is drawn; that extra one leaves the shop unset, meaning
    // all shops.
    const int shop = random.bounded(int(a.shops.size()) + 1);
    if (shop < a.shops.size())
        c.shop = shop;
    // Most runs leave the attributes open, so that the interval rule decides.
    if (random.bounded(3) == 0) {
        c.safety = random.bounded(6);
        c.credit = random.bounded(16);
    }
    if (random.bounded(3) == 0)
        c.owner = random.bounded(-1, 3);
    if (random.bounded(3) == 0)
        c.gender = random.bounded(3);
    return c;
}

TEST(AssistantFilterTest, GivesExactlyWhatComparingEveryBuyerWithEveryTaskGives)
{
    int allShopRuns = 0;
    // 3000 accounts with 4 criteria each make 12000 comparisons. The seed and the round in the
    // message lead back to a failing one.
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        QRandomGenerator random(seed);
        const Account a = generate(random);
        for (int round = 0; round < 4; ++round) {
            const Criteria c = randomCriteria(random, a);
            allShopRuns += !c.shop;
            const QList<Listed> expected = Direct::run(a.buyers, a.shops, a.tasks, c);
            ASSERT_EQ(AssistantFilter::run(a.buyers, a.shops, a.tasks, c), expected)
                << "seed " << seed << " round " << round;
        }
    }
    // Guards against a generator that hardly ever reaches the all-shops rule. With 0 to 11 shops
    // and one draw in (shops + 1) leaving the shop unset, about 3100 of the 12000 runs are
    // expected to use it.
    EXPECT_GT(allShopRuns, 1000);
}

} // namespace
