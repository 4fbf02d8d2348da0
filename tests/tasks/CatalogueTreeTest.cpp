/*
 * Builds small catalogues in memory and checks the tree that CatalogueTree::rebuild() makes of
 * them: shops at the top, items below their shop, keywords below their item. Children are matched
 * by the owner's id and keep the order of their collection. The last test asks the finished nodes
 * for their level and shop, which depend on their place in the tree. Neither store nor page is
 * involved.
 */
#include "tasks/CatalogueTree.h"

#include "tests/tasks/CatalogueRecords.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using CatalogueRecords::item;
using CatalogueRecords::keyword;
using CatalogueRecords::shop;

QStringList childTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Shop 7 stands before shop 3, so sorting by id would be noticed. Item X9 names shop 9, which is
// not in the list, and must appear nowhere.
TEST(CatalogueTreeTest, ShopsHoldTheirItemsAndItemsTheirKeywordsInCollectionOrder)
{
    const DianPuList shops{shop(7, QStringLiteral("旗舰店")), shop(3, QStringLiteral("专卖店"))};
    // Interleaved owners: each node must gather its own children, not its neighbour's.
    const HuoHaoList items{item(1, 3, QStringLiteral("B1")), item(2, 7, QStringLiteral("A1")),
                           item(3, 7, QStringLiteral("A2")), item(4, 9, QStringLiteral("X9"))};
    const GuanJianZiList keywords{keyword(1, 3, QStringLiteral("连衣裙")), keyword(2, 2, QStringLiteral("裙子")),
                                  keyword(3, 3, QStringLiteral("长裙"))};
    QTreeWidget tree;
    // A leftover node, to show that rebuild() clears the tree first; otherwise three top-level
    // nodes would be counted.
    tree.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("old")}));

    CatalogueTree::rebuild(tree, shops, items, keywords);

    ASSERT_EQ(tree.topLevelItemCount(), 2);
    const QTreeWidgetItem* flagship = tree.topLevelItem(0);
    EXPECT_EQ(flagship->text(0), QStringLiteral("旗舰店"));
    EXPECT_TRUE(flagship->isExpanded());
    EXPECT_EQ(childTexts(flagship), QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
    // A2 has two keywords and stays collapsed all the same; only the shop level opens.
    EXPECT_FALSE(flagship->child(1)->isExpanded());
    EXPECT_EQ(childTexts(flagship->child(0)), QStringList({QStringLiteral("裙子")}));
    EXPECT_EQ(childTexts(flagship->child(1)), QStringList({QStringLiteral("连衣裙"), QStringLiteral("长裙")}));
    EXPECT_EQ(childTexts(tree.topLevelItem(1)), QStringList({QStringLiteral("B1")}));
}

TEST(CatalogueTreeTest, ShowsAtMostTheFirstTenShops)
{
    DianPuList shops;
    for (qint32 id = 1; id <= 12; ++id)
        shops << shop(id, QString::number(id));
    QTreeWidget tree;

    CatalogueTree::rebuild(tree, shops, {}, {});

    ASSERT_EQ(tree.topLevelItemCount(), 10);
    // Of the shops 1 to 12 the first ten stay, so the last node is 10 and not 12.
    EXPECT_EQ(tree.topLevelItem(9)->text(0), QStringLiteral("10"));
}

TEST(CatalogueTreeTest, ANodesLevelAndShopFollowFromItsAncestors)
{
    QTreeWidget tree;
    // All three ids are 1, so the levels cannot be told apart by id.
    CatalogueTree::rebuild(tree, {shop(1, QStringLiteral("店"))}, {item(1, 1, QStringLiteral("A1"))},
                           {keyword(1, 1, QStringLiteral("裙"))});
    const QTreeWidgetItem* shopNode = tree.topLevelItem(0);
    const QTreeWidgetItem* itemNode = shopNode->child(0);
    const QTreeWidgetItem* keywordNode = itemNode->child(0);

    EXPECT_EQ(CatalogueTree::levelOf(*shopNode), CatalogueTree::Level::Shop);
    EXPECT_EQ(CatalogueTree::levelOf(*itemNode), CatalogueTree::Level::Item);
    EXPECT_EQ(CatalogueTree::levelOf(*keywordNode), CatalogueTree::Level::Keyword);
    // Compares addresses, so the very same node is required and not just an equal text. A shop
    // node is its own shop.
    for (const QTreeWidgetItem* node : {shopNode, itemNode, keywordNode})
        EXPECT_EQ(&CatalogueTree::shopNodeOf(*node), shopNode);
}

} // namespace
