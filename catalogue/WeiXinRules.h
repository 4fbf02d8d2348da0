#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <optional>

// What the WeChat account dialog refuses, each answer the text the user is shown.
namespace WeiXinRules {

LengthRule nameLength();

// A name that an account already has, for a new account and for a new name alike.
std::optional<QString> refuseName(const WeiXinList& accounts, const QString& name);
// An account that owns buyers.
std::optional<QString> refuseDeleting(const YuTangList& buyers, const CGuiShuWeiXin& account);

// The texts above for the database's refusals: another client may have stored the name or
// the buyers meanwhile.
Refusals nameRefusals();
Refusals deletingRefusals();

} // namespace WeiXinRules
