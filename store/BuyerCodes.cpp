#include "store/BuyerCodes.h"

#include <algorithm>

namespace BuyerCodes {

namespace {

// Credit climbs through three tiers of five levels above 0心.
constexpr int kLevelsPerTier = 5;

QString computeCreditName(int xinYu)
{
    if (xinYu <= kLevelsPerTier)
        return QStringLiteral("%1心").arg(xinYu);
    if (xinYu <= 2 * kLevelsPerTier)
        return QStringLiteral("%1钻").arg(xinYu - kLevelsPerTier);
    return QStringLiteral("%1皇冠").arg(xinYu - 2 * kLevelsPerTier);
}

// The text at index in table, or an empty text where the index falls outside it.
QString entryOrEmpty(const QStringList& table, qint32 index)
{
    return index >= 0 && index < table.size() ? table.at(index) : QString();
}

} // namespace

QStringList creditNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (int xinYu = 0; xinYu < kCreditLevels; ++xinYu)
            list << computeCreditName(xinYu);
        return list;
    }();
    return names;
}

QString creditName(qint32 xinYu)
{
    return entryOrEmpty(creditNames(), xinYu);
}

QString assistantCreditName(qint32 xinYu)
{
    return xinYu == 0 ? QStringLiteral("未知") : creditName(xinYu);
}

// A safety level is shown as its number, not looked up, so an odd value from another tool
// stays visible as what is stored instead of looking like a buyer without a level.
QString safetyText(qint32 anQuan)
{
    return QString::number(anQuan);
}

QStringList safetyTexts()
{
    QStringList texts;
    for (int anQuan = 0; anQuan < kSafetyLevels; ++anQuan)
        texts << safetyText(anQuan);
    return texts;
}

QStringList genderTexts()
{
    return {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")};
}

QString genderText(qint32 xingBie)
{
    return entryOrEmpty(genderTexts(), xingBie);
}

QStringList genderFilterTexts()
{
    return genderTexts() << QStringLiteral("不限制");
}

QString ownerName(const CYuTang& buyer, const WeiXinList& accounts)
{
    const auto owner = std::find_if(accounts.cbegin(), accounts.cend(),
                                    [&](const CGuiShuWeiXin& account) { return account.WeiXinId == buyer.WeiXinId; });
    return owner == accounts.cend() ? QString() : owner->WeiXin.str();
}

} // namespace BuyerCodes
