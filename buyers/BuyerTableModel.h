#pragma once

#include "store/Records.h"
#include "widgets/BuyerListModel.h"

// The buyer pool list over the page's own buyer copy: row i shows the i-th buyer.
class BuyerTableModel : public BuyerListModel {
public:
    enum Column : int { kWangWang, kWeiXin, kSafety, kCredit, kOwner, kPersonal, kRemark, kColumnCount };

    BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent);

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
    int buyerCount() const override { return int(m_buyers.size()); }
    QString ownText(int row, const CYuTang& buyer, int column) const override;

    const YuTangList& m_buyers;
};
