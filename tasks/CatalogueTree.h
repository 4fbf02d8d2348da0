#pragma once

#include "store/Records.h"

class QTreeWidget;
class QTreeWidgetItem;

// The catalogue tree of the task pages: shops at the root (expanded), their items under
// them (collapsed), each item's keywords under the item. The pages match tasks by the
// nodes' texts; each node also carries its record's id, so that a page can find its node
// again after the tree is rebuilt.
namespace CatalogueTree {

enum class Level { Shop, Item, Keyword };

// Empties tree and builds it from the copies: the first ten shops in collection order, the
// items and keywords of each in collection order.
void rebuild(QTreeWidget& tree, const DianPuList& shops, const HuoHaoList& items, const GuanJianZiList& keywords);

// A node without a parent is a shop, one whose parent has none an item, any other a keyword.
Level levelOf(const QTreeWidgetItem& node);
// The shop node of node: the node itself, its parent or its grandparent.
const QTreeWidgetItem& shopNodeOf(const QTreeWidgetItem& node);

// A node of the tree, by what it shows rather than where it stands.
struct NodeKey {
    Level level;
    qint32 id;
};
NodeKey keyOf(const QTreeWidgetItem& node);
// The node with this key, or nullptr.
QTreeWidgetItem* find(QTreeWidget& tree, const NodeKey& key);

} // namespace CatalogueTree
