/*
 * Builds the shop box and the record list that derived dialogs fill, and passes changes of shops
 * on to both. The box is updated through IdChoice, the list through its model.
 */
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

// Members are initialised in the order the class declares them: m_shopBox must stay ahead of
// m_shops and m_rows ahead of m_list, which use them.
ShopListDialog::ShopListDialog(const KeptCopies& copies, const QStringList& headings,
                               const QList<ReportView::Column>& columns, QWidget* parent)
    : QDialog(parent)
    , CopyKeeper(copies)
    , m_shopBox(withId(new QComboBox(this), kShopBox))
    , m_shops(new IdChoice(m_shopBox, IdChoice::WhenLastRemoved::ChooseFirst))
    , m_rows(new RowTableModel(headings, this))
    , m_list(withId(new ReportView(m_rows, columns, this), kList))
{
}

void ShopListDialog::followed(const Change<CDianPu>& change, qsizetype at)
{
    // Without a name from followShops the rows stay untouched.
    if (const std::optional<QString> chosenName = followShops(*m_shops, *keptCopies().dianPu, change, at))
        m_rows->setColumnText(kShopColumn, *chosenName);
}
