/*
 * Supplies the buyer pool list with its columns, widths and cell texts, all taken from
 * BuyerFields::listColumns(). The buyers themselves stay in the page's list, which the model only
 * refers to, so that list must outlive the model and every change to it must be announced through
 * the model's row calls.
 */
#include "buyers/BuyerTableModel.h"

#include "buyers/BuyerFields.h"
#include "store/BuyerCodes.h"

namespace {

// A field as the list shows it: a text as it is, a list's code as its entry.
QString shown(BuyerField field, const CYuTang& buyer)
{
    // The default branch reads through the field's text accessor, so a coded field that joins a
    // list column needs a case of its own here.
    switch (field) {
    case BuyerField::AnQuan:
        return BuyerCodes::safetyText(buyer.AnQuan);
    case BuyerField::XinYu:
        return BuyerCodes::creditName(buyer.XinYu);
    default:
        return BuyerFields::of(field).text->get(buyer);
    }
}

} // namespace

BuyerTableModel::BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent)
    : BuyerListModel(columns(), parent)
    , m_buyers(buyers)
{
    nameOwners(accounts);
}

QList<BuyerListModel::Column> BuyerTableModel::columns()
{
    QList<Column> all;
    for (const BuyerFields::ListColumn& c : BuyerFields::listColumns()) {
        // Only a column that shows the owner and nothing else is marked as an owner column; the
        // others get their text from ownText().
        const bool owner = c.shows.size() == 1 && c.shows.first().first == BuyerField::Owner;
        all.push_back({c.title, owner ? Shows::Owner : Shows::Own});
    }
    return all;
}

QList<ReportView::Column> BuyerTableModel::widths()
{
    QList<ReportView::Column> all;
    for (const BuyerFields::ListColumn& c : BuyerFields::listColumns())
        all.push_back({.width = c.width, .grows = c.grows});
    return all;
}

QString BuyerTableModel::ownText(int, const CYuTang& buyer, int column) const
{
    QString text;
    // Each separator stands before its field, so a column may join several fields into one cell
    // text.
    for (const auto& [field, separator] : BuyerFields::listColumns().at(column).shows)
        text += separator + shown(field, buyer);
    return text;
}

void BuyerTableModel::rowChanged(int row)
{
    // Announces the whole row, since a rewritten buyer may differ in any column.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}
