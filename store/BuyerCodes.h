#pragma once

#include "store/BuyerStatistics.h"
#include "store/Records.h"

#include <QString>
#include <QStringList>

// The texts behind a buyer's coded attributes. The codes are stored as the index of the
// chosen entry, so each list here is in entry order. Rows written by other tools may hold
// any number; a display never indexes past its table.
namespace BuyerCodes {

// One entry for each counter the statistics keep.
inline constexpr int kCreditLevels = BuyerStatistics::kCreditLevels;
inline constexpr int kSafetyLevels = BuyerStatistics::kSafetyLevels;
inline constexpr int kGenders = BuyerStatistics::kGenders;

// The gender filter's extra entry, which matches any gender and is never stored.
inline constexpr int kAnyGender = kGenders;
// A buyer that belongs to none of the account's WeChat accounts.
inline constexpr qint32 kNoOwner = -1;

// "0心" … "5心", "1钻" … "5钻", "1皇冠" … "5皇冠"; empty outside 0–15.
QString creditName(qint32 xinYu);
QStringList creditNames();
// A new record's level of 0 means nobody entered one, so the task assistant reads it "未知".
QString assistantCreditName(qint32 xinYu);

QString safetyText(qint32 anQuan);
QStringList safetyTexts();

// "男", "女", "未知"; empty outside 0–2.
QString genderText(qint32 xingBie);
QStringList genderTexts();
// The gender entries followed by "不限制" at kAnyGender.
QStringList genderFilterTexts();

// The name of the first account whose id is the buyer's WeiXinId; empty when there is
// none, which includes a buyer without owner.
QString ownerName(const CYuTang& buyer, const WeiXinList& accounts);

} // namespace BuyerCodes
