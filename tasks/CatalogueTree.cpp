#include "tasks/CatalogueTree.h"

#include <QHash>
#include <QTreeWidget>

namespace CatalogueTree {

void rebuild(QTreeWidget& tree, const DianPuList& shops, const HuoHaoList& items, const GuanJianZiList& keywords)
{
    tree.clear();
    // Children are gathered by owner id once, so a large catalogue is not walked per node.
    QHash<qint32, QList<const CHuoHao*>> itemsOfShop;
    for (const CHuoHao& item : items)
        itemsOfShop[item.DianPuId].append(&item);
    QHash<qint32, QList<const CGuanJianZi*>> keywordsOfItem;
    for (const CGuanJianZi& keyword : keywords)
        keywordsOfItem[keyword.HuoHaoId].append(&keyword);

    const qsizetype shown = std::min<qsizetype>(shops.size(), kShopPositions);
    for (qsizetype i = 0; i < shown; ++i) {
        auto* shopNode = new QTreeWidgetItem(&tree, {shops[i].DianPu});
        for (const CHuoHao* item : itemsOfShop.value(shops[i].DianPuId)) {
            auto* itemNode = new QTreeWidgetItem(shopNode, {item->HuoHao});
            for (const CGuanJianZi* keyword : keywordsOfItem.value(item->HuoHaoId))
                new QTreeWidgetItem(itemNode, {keyword->GuanJianZi});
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

} // namespace CatalogueTree
