#include "tasks/AssistantFilter.h"

#include <QHash>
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

// Gives every distinct buyer id a slot, so that a task finds its buyers in constant time.
// Ids assigned by a database sit close together and index a table directly; scattered ids
// go through a hash.
class BuyerSlots {
public:
    explicit BuyerSlots(const YuTangList& buyers)
    {
        if (buyers.isEmpty())
            return;
        qint64 low = buyers.first().YuTangId;
        qint64 high = low;
        for (const CYuTang& b : buyers) {
            low = std::min<qint64>(low, b.YuTangId);
            high = std::max<qint64>(high, b.YuTangId);
        }
        if (high - low <= 4 * qint64(buyers.size()) + 1024) {
            m_low = low;
            m_dense.assign(size_t(high - low + 1), -1);
        }
        slotOfBuyer.reserve(size_t(buyers.size()));
        for (const CYuTang& b : buyers)
            slotOfBuyer.push_back(assign(b.YuTangId));
    }

    qsizetype slotOf(qint32 id) const
    {
        if (!m_dense.empty()) {
            const qint64 at = qint64(id) - m_low;
            return at >= 0 && at < qint64(m_dense.size()) ? m_dense[size_t(at)] : -1;
        }
        return m_sparse.value(id, -1);
    }

    qsizetype count() const { return m_count; }

    std::vector<qsizetype> slotOfBuyer;

private:
    qsizetype assign(qint32 id)
    {
        if (!m_dense.empty()) {
            qsizetype& slot = m_dense[size_t(qint64(id) - m_low)];
            if (slot < 0)
                slot = m_count++;
            return slot;
        }
        const auto it = m_sparse.constFind(id);
        if (it != m_sparse.constEnd())
            return *it;
        m_sparse.insert(id, m_count);
        return m_count++;
    }

    qint64 m_low = 0;
    std::vector<qsizetype> m_dense;
    QHash<qint32, qsizetype> m_sparse;
    qsizetype m_count = 0;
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

QList<Listed> listPassing(const YuTangList& buyers, const std::vector<qint64>& interval,
                          const std::vector<bool>& leftOut, const Criteria& criteria)
{
    QList<Listed> listed;
    listed.reserve(buyers.size());
    for (qsizetype b = 0; b < buyers.size(); ++b) {
        if (!leftOut[size_t(b)] && passesAttributes(buyers[b], criteria))
            listed.append({b, interval[size_t(b)]});
    }
    return listed;
}

QList<Listed> runOneShop(const YuTangList& buyers, const RenWuList& tasks, const Criteria& criteria)
{
    const BuyerSlots ids(buyers);
    DayCounter days(criteria.today);
    // The last task of each buyer id: later tasks overwrite earlier ones.
    std::vector<qsizetype> lastTask(size_t(ids.count()), -1);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const qsizetype slot = ids.slotOf(tasks[i].YuMiaoId);
        if (slot >= 0)
            lastTask[size_t(slot)] = i;
    }
    std::vector<qint64> interval(size_t(buyers.size()), kNoTask);
    std::vector<bool> leftOut(size_t(buyers.size()), false);
    for (qsizetype b = 0; b < buyers.size(); ++b) {
        const qsizetype last = lastTask[size_t(ids.slotOfBuyer[size_t(b)])];
        if (last < 0)
            continue;
        const qint64 d = days(tasks[last]);
        if (d < criteria.interval || d == 0)
            leftOut[size_t(b)] = true;
        else
            interval[size_t(b)] = d;
    }
    return listPassing(buyers, interval, leftOut, criteria);
}

QList<Listed> runAllShops(const YuTangList& buyers, const DianPuList& shops, const RenWuLists& tasks,
                          const Criteria& criteria)
{
    const BuyerSlots ids(buyers);
    DayCounter days(criteria.today);
    // Buyers sharing an id form a chain in collection order; a task falls on the first
    // buyer of its chain still listed.
    std::vector<qsizetype> firstListed(size_t(ids.count()), -1);
    std::vector<qsizetype> nextSameId(size_t(buyers.size()), -1);
    for (qsizetype b = buyers.size() - 1; b >= 0; --b) {
        qsizetype& first = firstListed[size_t(ids.slotOfBuyer[size_t(b)])];
        nextSameId[size_t(b)] = first;
        first = b;
    }
    std::vector<qint64> interval(size_t(buyers.size()), kNoTask);
    std::vector<bool> leftOut(size_t(buyers.size()), false);
    const qsizetype positions = std::min<qsizetype>(shops.size(), kShopPositions);
    for (qsizetype p = 0; p < positions; ++p) {
        for (const CRenWu& t : tasks[size_t(p)]) {
            const qsizetype slot = ids.slotOf(t.YuMiaoId);
            if (slot < 0 || firstListed[size_t(slot)] < 0)
                continue;
            const qsizetype buyer = firstListed[size_t(slot)];
            const qint64 d = days(t);
            if (d < criteria.interval) {
                leftOut[size_t(buyer)] = true;
                firstListed[size_t(slot)] = nextSameId[size_t(buyer)];
            } else {
                interval[size_t(buyer)] = d;
            }
        }
    }
    return listPassing(buyers, interval, leftOut, criteria);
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
