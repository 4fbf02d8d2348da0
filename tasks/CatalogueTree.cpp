/*
 * Builds the three-level tree from flat record lists and answers questions about its nodes. A
 * node's level is not stored but read from its depth, while its record id sits in the node's user
 * data. Level and id together form the key by which a caller finds a node again after rebuild has
 * deleted the old ones.
 */
#include "tasks/CatalogueTree.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace CatalogueTree {

namespace {

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, qint32 id)
{
    auto* made = new QTreeWidgetItem(parent, {text});
    made->setData(0, Qt::UserRole, id);
    return made;
}

} // namespace

void rebuild(QTreeWidget& tree, const DianPuList& shops, const HuoHaoList& items, const GuanJianZiList& keywords)
{
    tree.clear();
    // Children are gathered by owner id once, so a large catalogue is not walked per node.
    QHash<qint32, QList<const CHuoHao*>> itemsOfShop;
    // The hashes hold pointers into the caller's lists, so these must not change until the tree is
    // built.
    for (const CHuoHao& item : items)
        itemsOfShop[item.DianPuId].append(&item);
    QHash<qint32, QList<const CGuanJianZi*>> keywordsOfItem;
    for (const CGuanJianZi& keyword : keywords)
        keywordsOfItem[keyword.HuoHaoId].append(&keyword);

    const qsizetype shown = std::min<qsizetype>(shops.size(), kShopPositions);
    for (qsizetype i = 0; i < shown; ++i) {
        QTreeWidgetItem* shopNode = node(tree.invisibleRootItem(), shops[i].DianPu, shops[i].DianPuId);
        // value() gives an empty list for a shop without items and, unlike operator[], adds no
        // entry.
        for (const CHuoHao* item : itemsOfShop.value(shops[i].DianPuId)) {
            QTreeWidgetItem* itemNode = node(shopNode, item->HuoHao, item->HuoHaoId);
            for (const CGuanJianZi* keyword : keywordsOfItem.value(item->HuoHaoId))
                node(itemNode, keyword->GuanJianZi, keyword->GuanJianZiId);
        }
        shopNode->setExpanded(true);
    }
}

Level levelOf(const QTreeWidgetItem& node)
{
    if (!node.parent())
        return Level::Shop;
    return node.parent()->parent() ? Level::Keyword : Level::Item;
}

const QTreeWidgetItem& shopNodeOf(const QTreeWidgetItem& node)
{
    const QTreeWidgetItem* shop = &node;
    while (shop->parent())
        shop = shop->parent();
    return *shop;
}

NodeKey keyOf(const QTreeWidgetItem& node)
{
    return {levelOf(node), node.data(0, Qt::UserRole).toInt()};
}

QTreeWidgetItem* find(QTreeWidget& tree, const NodeKey& key)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const NodeKey at = keyOf(**it);
        // The id alone is not enough: a shop and an item may both have id 7, and only the level
        // tells them apart.
        if (at.level == key.level && at.id == key.id)
            return *it;
    }
    return nullptr;
}

} // namespace CatalogueTree
