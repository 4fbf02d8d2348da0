#include "buyers/BuyerTableModel.h"

#include "store/BuyerCodes.h"

BuyerTableModel::BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent)
    : QAbstractTableModel(parent)
    , m_buyers(buyers)
{
    // A buyer shows the first account with its owner id.
    for (const CGuiShuWeiXin& account : accounts) {
        if (!m_ownerNames.contains(account.WeiXinId))
            m_ownerNames.insert(account.WeiXinId, account.WeiXin);
    }
}

int BuyerTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_buyers.size());
}

int BuyerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant BuyerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(m_buyers.at(index.row()), index.column());
}

QVariant BuyerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {
        QStringLiteral("旺旺"),     QStringLiteral("微信"),     QStringLiteral("安全等级"), QStringLiteral("信誉"),
        QStringLiteral("归属微信"), QStringLiteral("个人信息"), QStringLiteral("备注信息")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return titles.value(section);
}

QString BuyerTableModel::text(const CYuTang& buyer, int column) const
{
    switch (column) {
    case kWangWang:
        return buyer.WangWang;
    case kWeiXin:
        return buyer.WeiXin;
    case kSafety:
        return BuyerCodes::safetyText(buyer.AnQuan);
    case kCredit:
        return BuyerCodes::creditName(buyer.XinYu);
    case kOwner:
        return m_ownerNames.value(buyer.WeiXinId);
    case kPersonal:
        return QStringLiteral("%1,%2,%3 %4 %5 %6")
            .arg(buyer.XingMing.str(), buyer.ShouJi.str(), buyer.Sheng.str(), buyer.Shi.str(), buyer.Qu.str(),
                 buyer.XiangXi.str());
    case kRemark:
        return buyer.BeiZhu;
    default:
        return {};
    }
}

void BuyerTableModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1), {Qt::DisplayRole});
}

void BuyerTableModel::nameOwner(qint32 weiXinId, const QString& name)
{
    m_ownerNames.insert(weiXinId, name);
    ownerColumnChanged();
}

void BuyerTableModel::forgetOwner(qint32 weiXinId)
{
    m_ownerNames.remove(weiXinId);
    ownerColumnChanged();
}

void BuyerTableModel::ownerColumnChanged()
{
    if (!m_buyers.isEmpty())
        emit dataChanged(index(0, kOwner), index(rowCount() - 1, kOwner), {Qt::DisplayRole});
}
