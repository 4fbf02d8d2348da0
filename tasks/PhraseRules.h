#pragma once

#include "store/Records.h"
#include "widgets/LengthRule.h"
#include "widgets/Outcome.h"

#include <optional>

// What the phrase dialog refuses, each answer the text the user is shown.
namespace PhraseRules {

LengthRule phraseLength();
LengthRule groupLength();

// A group name that a group already has.
std::optional<QString> refuseGroupName(const FenZuList& groups, const QString& name);
// A group that still holds phrases.
std::optional<QString> refuseDeletingGroup(const DuanYuList& phrases, const CFenZu& group);
// A phrase that the group already holds.
std::optional<QString> refusePhrase(const DuanYuList& phrases, qint32 groupId, const QString& text);

// The texts above for the database's refusals: another client may have stored the group,
// the phrase or the group's phrases meanwhile.
Refusals groupNameRefusals();
Refusals deletingGroupRefusals();
Refusals phraseRefusals();

} // namespace PhraseRules
