#include "catalogue/ShopListDialog.h"

#include "widgets/ChoiceEntries.h"
#include "widgets/ControlId.h"
#include "widgets/IdChoice.h"

#include <QComboBox>

namespace {
constexpr int kShopColumn = 1;
}

const QString ShopListDialog::kIdSample = QStringLiteral("0000000");
const QString ShopListDialog::kShopSample = QStringLiteral("天猫官方专卖店");

ShopListDialog::ShopListDialog(DianPuList& shops, const QStringList& headings, const QList<ReportView::Column>& columns,
                               QWidget* parent)
    : QDialog(parent)
    , m_shopCopy(shops)
    , m_shopBox(withId(new QComboBox(this), kShopBox))
    , m_shops(new IdChoice(m_shopBox, IdChoice::WhenLastRemoved::ChooseFirst))
    , m_rows(new RowTableModel(headings, this))
    , m_list(withId(new ReportView(m_rows, columns, this), kList))
{
}

void ShopListDialog::onDianPuAdded(const CDianPu& shop)
{
    addShop(m_shopCopy, *m_shops, shop);
}

void ShopListDialog::onDianPuUpdated(const CDianPu& old, const QString& newName)
{
    if (const std::optional<QString> chosenName = renameShop(m_shopCopy, *m_shops, old, newName))
        m_rows->setColumnText(kShopColumn, *chosenName);
}

void ShopListDialog::onDianPuDeleted(const CDianPu& shop)
{
    shopPositionClosed(removeShop(m_shopCopy, *m_shops, shop));
}

void ShopListDialog::shopPositionClosed(qsizetype)
{
}
