#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <optional>

// What the keyword dialog refuses, each answer the text the user is shown.
namespace KeywordRules {

LengthRule keywordLength();

// A keyword the item already has.
std::optional<QString> refuseAdding(const GuanJianZiList& keywords, qint32 itemId, const QString& keyword);
// The same refusal, when the database makes it: another client may have added the keyword.
Refusals addingRefusals(const QString& keyword);
// A keyword that a task of one of the shops held uses.
std::optional<QString> refuseDeleting(qsizetype shopsHeld, const RenWuLists& tasks, const CGuanJianZi& keyword);
// The same refusal, when the database makes it: another client may have added the task.
Refusals deletingRefusals();

} // namespace KeywordRules
