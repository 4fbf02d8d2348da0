/*
 * Decides whether a phrase or group may be added or a group deleted, and words the refusal. Each
 * refuse function checks the local copies and answers nothing when the action may go ahead. The
 * Refusals tables map CShuJuKu codes to the same texts, so both ways of refusing read alike.
 */
#include "tasks/PhraseRules.h"

#include "store/NameRules.h"

#include <algorithm>

namespace {

const QString kGroupTaken = QStringLiteral("添加的分组已经存在，请重新输入");
const QString kGroupHoldsPhrases = QStringLiteral("该分组下有数据,请先删除数据");
const QString kPhraseTaken = QStringLiteral("该分组下,已经存在本短语,请添加新的快捷短语");

} // namespace

namespace PhraseRules {

LengthRule phraseLength()
{
    return LengthRule::forField<decltype(CDuanYu::DuanYu)>(QStringLiteral("短语字数超限"));
}

LengthRule groupLength()
{
    return LengthRule::forField<decltype(CFenZu::FenZu)>(QStringLiteral("分组字数超限"));
}

// Names are compared by NameRules::same, whereas refusePhrase compares texts exactly.
std::optional<QString> refuseGroupName(const FenZuList& groups, const QString& name)
{
    if (std::any_of(groups.cbegin(), groups.cend(), [&](const CFenZu& g) { return NameRules::same(g.FenZu, name); }))
        return kGroupTaken;
    return std::nullopt;
}

std::optional<QString> refuseDeletingGroup(const DuanYuList& phrases, const CFenZu& group)
{
    if (std::any_of(phrases.cbegin(), phrases.cend(), [&](const CDuanYu& p) { return p.FenZuId == group.FenZuId; }))
        return kGroupHoldsPhrases;
    return std::nullopt;
}

// The same text may stand in two groups; only a repeat within groupId is refused.
std::optional<QString> refusePhrase(const DuanYuList& phrases, qint32 groupId, const QString& text)
{
    if (std::any_of(phrases.cbegin(), phrases.cend(),
                    [&](const CDuanYu& p) { return p.FenZuId == groupId && p.DuanYu == text; }))
        return kPhraseTaken;
    return std::nullopt;
}

Refusals groupNameRefusals()
{
    return {{CShuJuKu::kRefusedTaken, kGroupTaken}};
}

Refusals deletingGroupRefusals()
{
    return {{CShuJuKu::kRefusedInUse, kGroupHoldsPhrases}};
}

// kRefusedGone has no counterpart in refusePhrase, which does not check that the group exists.
Refusals phraseRefusals()
{
    return {{CShuJuKu::kRefusedTaken, kPhraseTaken},
            {CShuJuKu::kRefusedGone, QStringLiteral("请先添加,或者选择需要分类的 分组")}};
}

} // namespace PhraseRules
