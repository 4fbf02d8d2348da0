#pragma once

#include "store/BuyerCodes.h"
#include "store/Records.h"

#include <QHash>
#include <array>

// How many buyers of a copy have each credit level, safety level, gender and owning WeChat
// account. A value outside its table counts nowhere, and so does an owner that is none of
// the accounts: odd rows written by other tools never index past a table. The accounts are
// counted by id, so a count stays with its account however the account lists change.
class BuyerCounters {
public:
    BuyerCounters(const YuTangList& buyers, const WeiXinList& accounts);

    void add(const CYuTang& buyer);
    void remove(const CYuTang& buyer);

    // A new account owns nobody yet; a removed account's count goes with it.
    void addAccount(qint32 weiXinId);
    void removeAccount(qint32 weiXinId);

    // Each count is 0 for a value the counters do not keep.
    qint32 credit(int xinYu) const;
    qint32 safety(int anQuan) const;
    qint32 gender(int xingBie) const;
    qint32 owner(qint32 weiXinId) const;

private:
    void count(const CYuTang& buyer, int delta);

    std::array<qint32, BuyerCodes::kCreditLevels> m_credit{};
    std::array<qint32, BuyerCodes::kSafetyLevels> m_safety{};
    std::array<qint32, BuyerCodes::kGenders> m_gender{};
    QHash<qint32, qint32> m_owners;
};
