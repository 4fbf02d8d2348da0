#include "tasks/DueBuyerModel.h"

#include "store/BuyerCodes.h"

DueBuyerModel::DueBuyerModel(const YuTangList& buyers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_buyers(buyers)
{
}

int DueBuyerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_listed.size());
}

int DueBuyerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant DueBuyerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant DueBuyerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {
        QStringLiteral("旺旺"), QStringLiteral("微信"),     QStringLiteral("安全等级"), QStringLiteral("信誉"),
        QStringLiteral("性别"), QStringLiteral("归属微信"), QStringLiteral("间隔时间"), QStringLiteral("备注信息")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return titles.value(section);
}

void DueBuyerModel::nameOwners(const WeiXinList& accounts)
{
    m_ownerNames.clear();
    for (const CGuiShuWeiXin& account : accounts) {
        if (!m_ownerNames.contains(account.WeiXinId))
            m_ownerNames.insert(account.WeiXinId, account.WeiXin);
    }
    if (!m_listed.isEmpty())
        emit dataChanged(index(0, kOwner), index(rowCount() - 1, kOwner), {Qt::DisplayRole});
}

QString DueBuyerModel::text(int row, int column) const
{
    const CYuTang& buyer = buyerAt(row);
    switch (column) {
    case kWangWang:
        return buyer.WangWang;
    case kWeiXin:
        return buyer.WeiXin;
    case kSafety:
        return BuyerCodes::safetyText(buyer.AnQuan);
    case kCredit:
        return BuyerCodes::assistantCreditName(buyer.XinYu);
    case kGender:
        return BuyerCodes::genderText(buyer.XingBie);
    case kOwner:
        return m_ownerNames.value(buyer.WeiXinId);
    case kInterval: {
        const qint64 interval = m_listed.at(row).interval;
        return interval == AssistantFilter::kNoTask ? QStringLiteral("暂无") : QString::number(interval);
    }
    case kRemark:
        return buyer.BeiZhu;
    default:
        return {};
    }
}
