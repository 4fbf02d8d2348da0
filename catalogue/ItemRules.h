#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <optional>

// What the item dialog refuses, each answer the text the user is shown.
namespace ItemRules {

LengthRule numberLength();
LengthRule titleLength();
LengthRule linkLength();

// The fields as typed, before any cut.
struct Form {
    QString HuoHao;
    QString BianTi;
    QString LianJie;
    qint32 BenJin = 0;
};

// The first empty field, or a price of 0.
std::optional<QString> refuseIncomplete(const Form& form);
// An item number the shop already has.
std::optional<QString> refuseAdding(const HuoHaoList& items, qint32 shopId, const QString& number);
// Another item's number of the shop, or new values that an item of the shop already holds,
// all of them (unchanged values too).
std::optional<QString> refuseChanging(const HuoHaoList& items, const CHuoHao& now);
// An item that still has keywords.
std::optional<QString> refuseDeleting(const GuanJianZiList& keywords, const CHuoHao& item);

// The texts above for the database's refusals of storing an item under the number, and of
// deleting one.
Refusals storeRefusals(const QString& number);
Refusals deletingRefusals();

} // namespace ItemRules
