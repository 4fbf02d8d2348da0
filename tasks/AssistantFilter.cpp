#include "tasks/AssistantFilter.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace AssistantFilter {

namespace {

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1 January 1970 of a day of the proleptic Gregorian calendar, for any
// integers: months outside 1–12 carry into the year, days past the month's end run on.
qint64 dayNumber(qint64 year, qint64 month, qint64 day)
{
    year += floorDiv(month - 1, 12);
    month -= 12 * floorDiv(month - 1, 12);
    // March-based years put the leap day at the end (after H. Hinnant's days_from_civil).
    const qint64 y = year - (month <= 2);
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

// Gives every buyer id a slot, so that a task finds its buyers' state in constant time.
// Ids assigned by a database sit close together: the id itself, less the lowest, is the
// slot, and ids without a buyer leave theirs unused. Scattered ids go through a hash.
class BuyerSlots {
public:
    explicit BuyerSlots(const YuTangList& buyers)
    {
        qint64 low = buyers.isEmpty() ? 0 : buyers.first().YuTangId;
        qint64 high = low;
        for (const CYuTang& b : buyers) {
            low = std::min<qint64>(low, b.YuTangId);
            high = std::max<qint64>(high, b.YuTangId);
        }
        m_dense = high - low <= 4 * qint64(buyers.size()) + 1024;
        m_low = low;
        m_count = m_dense ? qint32(high - low + 1) : 0;
        slotOfBuyer.reserve(size_t(buyers.size()));
        for (const CYuTang& b : buyers)
            slotOfBuyer.push_back(m_dense ? qint32(b.YuTangId - low) : assign(b.YuTangId));
    }

    qint32 slotOf(qint32 id) const
    {
        if (!m_dense)
            return m_sparse.value(id, -1);
        const qint64 at = qint64(id) - m_low;
        return at >= 0 && at < m_count ? qint32(at) : -1;
    }

    qint32 count() const { return m_count; }

    std::vector<qint32> slotOfBuyer;

private:
    qint32 assign(qint32 id)
    {
        const auto it = m_sparse.constFind(id);
        if (it != m_sparse.constEnd())
            return *it;
        m_sparse.insert(id, m_count);
        return m_count++;
    }

    bool m_dense = true;
    qint64 m_low = 0;
    qint32 m_count = 0;
    QHash<qint32, qint32> m_sparse;
};

// Elapsed days of many tasks: tasks of one day come in runs, so the last date is kept.
class DayCounter {
public:
    explicit DayCounter(const QDate& today)
        : m_today(dayNumber(today.year(), today.month(), today.day()))
        , m_days(m_today - dayNumber(m_nian, m_yue, m_ri))
    {
    }
    qint64 operator()(const CRenWu& t)
    {
        if (t.Nian != m_nian || t.Yue != m_yue || t.Ri != m_ri) {
            m_nian = t.Nian;
            m_yue = t.Yue;
            m_ri = t.Ri;
            m_days = m_today - dayNumber(t.Nian, t.Yue, t.Ri);
        }
        return m_days;
    }

private:
    qint64 m_today;
    qint32 m_nian = 0, m_yue = 0, m_ri = 0;
    qint64 m_days;
};

// Hands each task whose buyer id has a slot to count, with its buyer's state. Tasks fall on
// buyers at random, and the state of a large pool outgrows the cache: the state of a task
// further on is fetched while this one is counted.
template <typename State, typename Count>
void countTasks(const RenWuList& tasks, const BuyerSlots& ids, std::vector<State>& state, Count count)
{
    constexpr int kAhead = 16;
    auto ahead = tasks.cbegin();
    for (int n = 0; n < kAhead && ahead != tasks.cend(); ++n)
        ++ahead;
    for (const CRenWu& t : tasks) {
        if (ahead != tasks.cend()) {
            if (const qint32 later = ids.slotOf(ahead->YuMiaoId); later >= 0)
                __builtin_prefetch(&state[size_t(later)]);
            ++ahead;
        }
        if (const qint32 slot = ids.slotOf(t.YuMiaoId); slot >= 0)
            count(t, state[size_t(slot)]);
    }
}

QList<Listed> runOneShop(const YuTangList& buyers, const RenWuList& tasks, const Criteria& criteria)
{
    const BuyerSlots ids(buyers);
    DayCounter days(criteria.today);
    // The days since each buyer id's latest task: tasks are not in date order, since a task
    // may be entered days after its date.
    std::vector<qint64> latest(size_t(ids.count()), kNoTask);
    countTasks(tasks, ids, latest,
               [&](const CRenWu& t, qint64& buyerLatest) { buyerLatest = std::min(buyerLatest, days(t)); });
    QList<Listed> listed;
    for (qsizetype b = 0; b < buyers.size(); ++b) {
        if (!passesAttributes(buyers[b], criteria))
            continue;
        const qint64 d = latest[size_t(ids.slotOfBuyer[size_t(b)])];
        if (d == kNoTask || (d >= criteria.interval && d != 0))
            listed.append({b, d});
    }
    return listed;
}

// The buyers sharing an id form a chain in collection order, of which a task falls on the
// first still listed. A task under the interval takes that buyer out, and the next one
// comes first, without a task yet; any other task counts towards the first one's latest
// task. So per id it is enough to know how many of the chain were taken out and the days
// since the latest task of the first left.
struct Chain {
    qint32 length = 0;
    qint32 removed = 0;
    qint64 interval = kNoTask;
};

QList<Listed> runAllShops(const YuTangList& buyers, const DianPuList& shops, const RenWuLists& tasks,
                          const Criteria& criteria)
{
    const BuyerSlots ids(buyers);
    DayCounter days(criteria.today);
    std::vector<Chain> chains(size_t(ids.count()));
    std::vector<qint32> placeInChain(size_t(buyers.size()));
    for (qsizetype b = 0; b < buyers.size(); ++b)
        placeInChain[size_t(b)] = chains[size_t(ids.slotOfBuyer[size_t(b)])].length++;
    const qsizetype positions = std::min<qsizetype>(shops.size(), kShopPositions);
    for (qsizetype p = 0; p < positions; ++p) {
        countTasks(tasks[size_t(p)], ids, chains, [&](const CRenWu& t, Chain& chain) {
            if (chain.removed == chain.length)
                return;
            const qint64 d = days(t);
            if (d < criteria.interval) {
                ++chain.removed;
                chain.interval = kNoTask;
            } else {
                chain.interval = std::min(chain.interval, d);
            }
        });
    }
    QList<Listed> listed;
    for (qsizetype b = 0; b < buyers.size(); ++b) {
        const Chain& chain = chains[size_t(ids.slotOfBuyer[size_t(b)])];
        const qint32 place = placeInChain[size_t(b)];
        if (place < chain.removed || !passesAttributes(buyers[b], criteria))
            continue;
        listed.append({b, place == chain.removed ? chain.interval : kNoTask});
    }
    return listed;
}

} // namespace

qint64 elapsedDays(const CRenWu& task, const QDate& today)
{
    return dayNumber(today.year(), today.month(), today.day()) - dayNumber(task.Nian, task.Yue, task.Ri);
}

bool passesAttributes(const CYuTang& buyer, const Criteria& criteria)
{
    return buyer.AnQuan >= criteria.safety && buyer.XinYu >= criteria.credit &&
           (!criteria.owner || buyer.WeiXinId == *criteria.owner) &&
           (!criteria.gender || buyer.XingBie == *criteria.gender);
}

QList<Listed> run(const YuTangList& buyers, const DianPuList& shops, const RenWuLists& tasks, const Criteria& criteria)
{
    if (!criteria.shop)
        return runAllShops(buyers, shops, tasks, criteria);
    // A shop without a position has no task collection: none of its buyers has a task.
    static const RenWuList kNone;
    const qsizetype shop = *criteria.shop;
    return runOneShop(buyers, shop >= 0 && shop < kShopPositions ? tasks[size_t(shop)] : kNone, criteria);
}

} // namespace AssistantFilter
