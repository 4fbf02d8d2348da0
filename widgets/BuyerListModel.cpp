/*
 * Serves buyers to Qt views, with the row count, the records and any special texts supplied by a
 * derived class. data hands a cell to text, which picks the field by the column's kind. Owner
 * names sit in a table by account id; each method that changes it then announces the owner column,
 * so that views read it again.
 */
#include "widgets/BuyerListModel.h"

BuyerListModel::BuyerListModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
    // Without an owner column the index stays -1; with several, the last one is kept.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns[column].shows == Shows::Owner)
            m_ownerColumn = column;
    }
}

int BuyerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : buyerCount();
}

int BuyerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BuyerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant BuyerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].title;
}

QString BuyerListModel::text(int row, int column) const
{
    // Only the column is checked here; the row goes to buyerAt as it is.
    if (column < 0 || column >= m_columns.size())
        return {};
    const CYuTang& buyer = buyerAt(row);
    switch (m_columns[column].shows) {
    case Shows::WangWang:
        return buyer.WangWang;
    case Shows::WeiXin:
        return buyer.WeiXin;
    case Shows::Owner:
        // An id that is not in the table gives an empty text.
        return m_ownerNames.value(buyer.WeiXinId);
    case Shows::Remark:
        return buyer.BeiZhu;
    case Shows::Own:
        break;
    }
    return ownText(row, buyer, column);
}

void BuyerListModel::nameOwners(const WeiXinList& accounts)
{
    m_ownerNames.clear();
    for (const CGuiShuWeiXin& account : accounts) {
        // insert would replace an earlier name, so the check keeps the first of two accounts with
        // one id.
        if (!m_ownerNames.contains(account.WeiXinId))
            m_ownerNames.insert(account.WeiXinId, account.WeiXin);
    }
    ownerColumnChanged();
}

void BuyerListModel::nameOwner(qint32 weiXinId, const QString& name)
{
    m_ownerNames.insert(weiXinId, name);
    ownerColumnChanged();
}

void BuyerListModel::forgetOwner(qint32 weiXinId)
{
    m_ownerNames.remove(weiXinId);
    ownerColumnChanged();
}

void BuyerListModel::ownerColumnChanged()
{
    // With no rows the last index would be row -1, which is not a valid cell to announce.
    if (m_ownerColumn >= 0 && rowCount() > 0)
        emit dataChanged(index(0, m_ownerColumn), index(rowCount() - 1, m_ownerColumn), {Qt::DisplayRole});
}
