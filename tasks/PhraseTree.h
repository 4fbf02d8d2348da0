#pragma once

#include "store/Records.h"

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The task assistant's phrase panel: groups at the root, each with its phrases, and
// phrases without a group under "未分组". Nodes carry texts only; a phrase is found again
// by its group's name and its text.
namespace PhraseTree {

// Empties tree and builds it from the copies, every root node expanded.
void rebuild(QTreeWidget& tree, const FenZuList& groups, const DuanYuList& phrases);

// The phrase a phrase node shows: the first phrase with the node's text in the first group
// named as its parent (no group for "未分组"). None for a group node.
std::optional<CDuanYu> phraseOf(const QTreeWidgetItem& node, const FenZuList& groups, const DuanYuList& phrases);

} // namespace PhraseTree
