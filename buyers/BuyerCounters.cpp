/*
 * Keeps running tallies, so that a count is read without walking the buyers. The constructor
 * enters the accounts before the buyers, because a buyer counts for an owner only when that id is
 * already a key. Later changes run through count with +1 or -1, so a removal has to pass the same
 * field values that were added.
 */
#include "buyers/BuyerCounters.h"

namespace {

// The range test comes before the cast to size_t: with N = 3, the values -1 and 3 change nothing.
template <size_t N>
void tally(std::array<qint32, N>& counters, qint32 value, int delta)
{
    if (value >= 0 && value < qint32(N))
        counters[size_t(value)] += delta;
}

template <size_t N>
qint32 countAt(const std::array<qint32, N>& counters, int value)
{
    return value >= 0 && value < int(N) ? counters[size_t(value)] : 0;
}

} // namespace

BuyerCounters::BuyerCounters(const YuTangList& buyers, const WeiXinList& accounts)
{
    for (const CGuiShuWeiXin& account : accounts)
        addAccount(account.WeiXinId);
    for (const CYuTang& buyer : buyers)
        add(buyer);
}

void BuyerCounters::add(const CYuTang& buyer)
{
    count(buyer, 1);
}

void BuyerCounters::remove(const CYuTang& buyer)
{
    count(buyer, -1);
}

// An id already present keeps its count.
void BuyerCounters::addAccount(qint32 weiXinId)
{
    if (!m_owners.contains(weiXinId))
        m_owners.insert(weiXinId, 0);
}

void BuyerCounters::removeAccount(qint32 weiXinId)
{
    m_owners.remove(weiXinId);
}

qint32 BuyerCounters::credit(int xinYu) const
{
    return countAt(m_credit, xinYu);
}

qint32 BuyerCounters::safety(int anQuan) const
{
    return countAt(m_safety, anQuan);
}

qint32 BuyerCounters::gender(int xingBie) const
{
    return countAt(m_gender, xingBie);
}

qint32 BuyerCounters::owner(qint32 weiXinId) const
{
    return m_owners.value(weiXinId);
}

void BuyerCounters::count(const CYuTang& buyer, int delta)
{
    tally(m_credit, buyer.XinYu, delta);
    tally(m_safety, buyer.AnQuan, delta);
    tally(m_gender, buyer.XingBie, delta);
    // find leaves an unknown id out of the hash, where operator[] would insert it.
    const auto owner = m_owners.find(buyer.WeiXinId);
    if (owner != m_owners.end())
        *owner += delta;
}
