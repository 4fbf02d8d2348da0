/*
 * Sends tooltip events to views that are really on screen and reads back what QToolTip shows, to
 * check that a text appears as a tip when its cell cuts it short. The list tests use a ReportView
 * over a small model, which brings the tips with it; the tree test turns them on through
 * showCutTextsAsTips. tipOver does the asking for both and needs a view that is shown, since it
 * aims at the cell's place on screen.
 */
#include "widgets/CutTextTips.h"

#include "widgets/ReportView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A list whose first column is 100 pixels wide, as the buyer pool's WangWang column.
class CutTextTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({QStringLiteral("旺旺"), QStringLiteral("归属微信")});
        for (const QStringList& row : rows)
            model.appendRow({new QStandardItem(row[0]), new QStandardItem(row[1])});
        view = std::make_unique<ReportView>(&model, QList<ReportView::Column>{{100}, {100}}, nullptr);
        view->resize(400, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // The tooltip belongs to the whole application, so one left open would carry over into the
    // next test.
    void TearDown() override { QToolTip::hideText(); }

    // The tooltip shown when the mouse rests on a cell of the view; empty when none.
    static QString tipOver(QAbstractItemView& view, const QModelIndex& index)
    {
        // Without this a tip from the call before could be taken for the answer. The wait below
        // goes in steps of 20 ms and gives up after 2 seconds.
        QToolTip::hideText();
        // A tip fades out for a moment after it was told to go.
        for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20)
            QTest::qWait(20);
        const QPoint at = view.visualRect(index).center();
        // The event carries the point twice: within the viewport to find the cell, and on the
        // screen to place the tip.
        QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        // sendEvent returns once the event is handled, so the tip can be read at once.
        QApplication::sendEvent(view.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    const QList<QStringList> rows{
        {QStringLiteral("tb_buyer_7700012345"), QStringLiteral("客服微信kf_service_01")},
        {QStringLiteral("tb_77"), QStringLiteral("客服")},
        {QStringLiteral("<b>李四</b>的旺旺名很长很长"), QStringLiteral("两行\n文字")},
    };
    QStandardItemModel model;
    // Declared after the model so that it is destroyed first, as it works on that model.
    std::unique_ptr<ReportView> view;
};

TEST_F(CutTextTipsTest, ACellCutShortShowsItsWholeTextAsTooltipAndAWholeOneNone)
{
    EXPECT_EQ(tipOver(*view, model.index(0, 0)), QStringLiteral("tb_buyer_7700012345"));
    EXPECT_EQ(tipOver(*view, model.index(0, 1)), QStringLiteral("客服微信kf_service_01"));
    EXPECT_EQ(tipOver(*view, model.index(1, 0)), QString());
    EXPECT_EQ(tipOver(*view, model.index(1, 1)), QString());
    // A text of two lines in a one-line row is cut too.
    EXPECT_EQ(tipOver(*view, model.index(2, 1)), QStringLiteral("两行\n文字"));
}

// The angle brackets must arrive escaped; otherwise QToolTip would take the text for rich text and
// swallow the tags.
TEST_F(CutTextTipsTest, ATextThatLooksLikeMarkupIsShownAsItIs)
{
    const QString tip = tipOver(*view, model.index(2, 0));
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;b&gt;李四&lt;/b&gt;"))) << tip.toStdString();
}

TEST_F(CutTextTipsTest, AColumnWideEnoughShowsNoTooltipAndAModelsOwnTooltipWins)
{
    view->setColumnWidth(0, 300);
    EXPECT_EQ(tipOver(*view, model.index(0, 0)), QString());

    // Back at 100 pixels the cell is cut short again, so both tips are possible and the model's
    // own must win.
    view->setColumnWidth(0, 100);
    model.item(0, 0)->setToolTip(QStringLiteral("自己的提示"));
    EXPECT_EQ(tipOver(*view, model.index(0, 0)), QStringLiteral("自己的提示"));
}

TEST_F(CutTextTipsTest, ATreeCutsItsNodesShortAndTellsThemWhole)
{
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    showCutTextsAsTips(tree);
    tree.setFixedWidth(120);
    auto* shop = new QTreeWidgetItem(&tree, {QStringLiteral("旗舰店")});
    auto* item = new QTreeWidgetItem(shop, {QStringLiteral("连衣裙2018新款夏季长款雪纺")});
    // A node under a closed parent has no rectangle to point at, so the tree is opened before
    // tipOver asks for the child.
    tree.expandAll();
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    EXPECT_EQ(tipOver(tree, tree.indexFromItem(shop)), QString());
    EXPECT_EQ(tipOver(tree, tree.indexFromItem(item)), QStringLiteral("连衣裙2018新款夏季长款雪纺"));
}

} // namespace
