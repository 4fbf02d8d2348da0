#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"

#include <optional>

// What the WeChat account dialog refuses, each answer the text the user is shown.
namespace WeiXinRules {

LengthRule nameLength();

// A name that an account already has, for a new account and for a new name alike.
std::optional<QString> refuseName(const WeiXinList& accounts, const QString& name);
// An account that owns buyers.
std::optional<QString> refuseDeleting(const YuTangList& buyers, const CGuiShuWeiXin& account);

} // namespace WeiXinRules
