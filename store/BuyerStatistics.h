#pragma once

#include "store/Records.h"

#include <array>

// How many buyers have each credit level, safety level, gender and owning WeChat account.
// The WeChat counters follow the positions of the accounts in the account collection.
// A value outside the range of its counters is not counted.
struct BuyerStatistics {
    static constexpr int kCreditLevels = 16;
    static constexpr int kSafetyLevels = 6;
    static constexpr int kGenders = 3;
    static constexpr int kWeiXinAccounts = 50;

    std::array<qint32, kCreditLevels> XinYu{};
    std::array<qint32, kSafetyLevels> AnQuan{};
    std::array<qint32, kGenders> XingBie{};
    std::array<qint32, kWeiXinAccounts> WeiXin{};

    // Adds (delta 1) or takes away (delta -1) one buyer; its owner is the first account
    // in weixin whose id equals the buyer's WeiXinId.
    void count(const CYuTang& buyer, const WeiXinList& weixin, int delta = 1);

    static BuyerStatistics of(const YuTangList& buyers, const WeiXinList& weixin);
};
