#pragma once

#include "store/Records.h"

class QTreeWidget;
class QTreeWidgetItem;

// The catalogue tree of the task pages: shops at the root (expanded), their items under
// them (collapsed), each item's keywords under the item. Nodes carry texts only; the pages
// match tasks by those texts.
namespace CatalogueTree {

enum class Level { Shop, Item, Keyword };

// Empties tree and builds it from the copies: the first ten shops in collection order, the
// items and keywords of each in collection order.
void rebuild(QTreeWidget& tree, const DianPuList& shops, const HuoHaoList& items, const GuanJianZiList& keywords);

// A node without a parent is a shop, one whose parent has none an item, any other a keyword.
Level levelOf(const QTreeWidgetItem& node);
// The shop node of node: the node itself, its parent or its grandparent.
const QTreeWidgetItem& shopNodeOf(const QTreeWidgetItem& node);

} // namespace CatalogueTree
