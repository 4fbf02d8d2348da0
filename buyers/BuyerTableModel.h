#pragma once

#include "store/Records.h"
#include "widgets/BuyerListModel.h"
#include "widgets/ReportView.h"

// The buyer pool list over the page's own buyer copy: row i shows the i-th buyer, in the
// columns of BuyerFields::listColumns().
class BuyerTableModel : public BuyerListModel {
public:
    BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent);

    // The columns' widths, for the list that shows them.
    static QList<ReportView::Column> widths();

    const CYuTang& buyerAt(int row) const override { return m_buyers.at(row); }

    // The rows follow the copy as the page changes it. Views must hear of a row before it
    // comes or goes, so the page changes the copy inside these calls.
    template <typename Append>
    void appendRow(Append append)
    {
        beginInsertRows({}, rowCount(), rowCount());
        append();
        endInsertRows();
    }
    // count rows at the end at once.
    template <typename Append>
    void appendRows(int count, Append append)
    {
        if (count <= 0)
            return;
        beginInsertRows({}, rowCount(), rowCount() + count - 1);
        append();
        endInsertRows();
    }
    template <typename Remove>
    void dropRow(int row, Remove remove)
    {
        beginRemoveRows({}, row, row);
        remove();
        endRemoveRows();
    }
    void rowChanged(int row);

private:
    static QList<Column> columns();
    int buyerCount() const override { return int(m_buyers.size()); }
    QString ownText(int row, const CYuTang& buyer, int column) const override;

    const YuTangList& m_buyers;
};
