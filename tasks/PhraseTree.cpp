/*
 * Builds a two-level tree of group and phrase texts, and finds the record behind a phrase node
 * again. No ids go into the nodes, so phraseOf() works from the texts and needs lists that still
 * hold what rebuild() was given.
 */
#include "tasks/PhraseTree.h"

#include "store/RecordLookup.h"

#include <QHash>
#include <QTreeWidget>

namespace PhraseTree {

namespace {

constexpr qint32 kNoGroup = -1;

} // namespace

void rebuild(QTreeWidget& tree, const FenZuList& groups, const DuanYuList& phrases)
{
    tree.clear();
    // Gathering by group first walks the phrases once, not once per group. The pointers lead into
    // phrases, which stays unchanged during the call.
    QHash<qint32, QList<const CDuanYu*>> phrasesOfGroup;
    for (const CDuanYu& phrase : phrases)
        phrasesOfGroup[phrase.FenZuId].append(&phrase);
    for (const CFenZu& group : groups) {
        auto* groupNode = new QTreeWidgetItem(&tree, {group.FenZu});
        for (const CDuanYu* phrase : phrasesOfGroup.value(group.FenZuId))
            new QTreeWidgetItem(groupNode, {phrase->DuanYu});
    }
    const QList<const CDuanYu*> ungrouped = phrasesOfGroup.value(kNoGroup);
    if (!ungrouped.isEmpty()) {
        auto* node = new QTreeWidgetItem(&tree, {QStringLiteral("未分组")});
        for (const CDuanYu* phrase : ungrouped)
            new QTreeWidgetItem(node, {phrase->DuanYu});
    }
    tree.expandAll();
}

std::optional<CDuanYu> phraseOf(const QTreeWidgetItem& node, const FenZuList& groups, const DuanYuList& phrases)
{
    if (!node.parent())
        return std::nullopt;
    const QString groupName = node.parent()->text(0);
    const std::optional<CFenZu> group = firstMatching(groups, [&](const CFenZu& g) { return g.FenZu == groupName; });
    // The ungrouped node's title normally names no group, so the lookup falls back to the id its
    // phrases carry.
    const qint32 groupId = group ? group->FenZuId : kNoGroup;
    const QString text = node.text(0);
    return firstMatching(phrases, [&](const CDuanYu& p) { return p.FenZuId == groupId && p.DuanYu == text; });
}

} // namespace PhraseTree
