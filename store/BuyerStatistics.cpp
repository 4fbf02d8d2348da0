/*
 * Tallies buyers by attribute: one routine moves a single buyer's counters by a delta, and a whole
 * list is tallied by running it over each buyer.
 */
#include "store/BuyerStatistics.h"

namespace {

template <size_t N>
void add(std::array<qint32, N>& counters, qsizetype index, int delta)
{
    if (index >= 0 && index < qsizetype(N))
        counters[size_t(index)] += delta;
}

} // namespace

void BuyerStatistics::count(const CYuTang& buyer, const WeiXinList& weixin, int delta)
{
    add(XinYu, buyer.XinYu, delta);
    add(AnQuan, buyer.AnQuan, delta);
    add(XingBie, buyer.XingBie, delta);
    const auto owner = std::find_if(weixin.cbegin(), weixin.cend(),
                                    [&](const CGuiShuWeiXin& w) { return w.WeiXinId == buyer.WeiXinId; });
    // A buyer of the third account moves WeiXin[2], so taking it away again needs the accounts in
    // the same order.
    if (owner != weixin.cend())
        add(WeiXin, owner - weixin.cbegin(), delta);
}

BuyerStatistics BuyerStatistics::of(const YuTangList& buyers, const WeiXinList& weixin)
{
    BuyerStatistics statistics;
    for (const CYuTang& buyer : buyers)
        statistics.count(buyer, weixin);
    return statistics;
}
