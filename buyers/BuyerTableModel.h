#pragma once

#include "store/Records.h"

#include <QAbstractTableModel>
#include <QHash>

// The buyer pool list over the page's own buyer copy: row i shows the i-th buyer, read
// when the row is drawn, so a list of a hundred thousand buyers costs nothing to fill. The
// owner column names each buyer's account through an id-to-name table, so renaming or
// removing an account rewrites the column in one pass.
class BuyerTableModel : public QAbstractTableModel {
public:
    enum Column : int { kWangWang, kWeiXin, kSafety, kCredit, kOwner, kPersonal, kRemark, kColumnCount };

    BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows follow the copy as the page changes it. Views must hear of a row before it
    // comes or goes, so the page changes the copy inside these calls.
    template <typename Append>
    void appendRow(Append append)
    {
        beginInsertRows({}, rowCount(), rowCount());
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

    // An account got this name (a new account, or a new name); or it is gone, and the
    // buyers it owned show no owner.
    void nameOwner(qint32 weiXinId, const QString& name);
    void forgetOwner(qint32 weiXinId);

private:
    QString text(const CYuTang& buyer, int column) const;
    void ownerColumnChanged();

    const YuTangList& m_buyers;
    QHash<qint32, QString> m_ownerNames;
};
