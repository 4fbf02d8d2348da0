#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <optional>

// What the shop dialog refuses, each answer the text the user is shown.
namespace ShopRules {

LengthRule nameLength();

// An empty name, an eleventh shop, or a name another shop has.
std::optional<QString> refuseAdding(const DianPuList& shops, const QString& name);
// A name that another shop already has: items, keywords and tasks choose shops by name
// on other pages, so two shops of one name could not be told apart there.
std::optional<QString> refuseRenaming(const DianPuList& shops, qint32 shopId, const QString& name);
// The same refusals, when the database makes them: another client may have added the
// shops the copies lack.
Refusals storeRefusals();
// A shop that still has items.
std::optional<QString> refuseDeleting(const HuoHaoList& items, const CDianPu& shop);
Refusals deletingRefusals();

} // namespace ShopRules
