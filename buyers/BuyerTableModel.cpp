/*
 * Turns the page's buyers into the seven columns of the pool list. Columns declared with a Shows
 * value are left to the base class, while ownText() composes the other three from the record. The
 * column list in the constructor must keep the order of the Column enum, since ownText() tells
 * columns apart by number.
 */
#include "buyers/BuyerTableModel.h"

#include "store/BuyerCodes.h"

BuyerTableModel::BuyerTableModel(const YuTangList& buyers, const WeiXinList& accounts, QObject* parent)
    : BuyerListModel({{QStringLiteral("旺旺"), Shows::WangWang},
                      {QStringLiteral("微信"), Shows::WeiXin},
                      {QStringLiteral("安全等级")},
                      {QStringLiteral("信誉")},
                      {QStringLiteral("归属微信"), Shows::Owner},
                      {QStringLiteral("个人信息")},
                      {QStringLiteral("备注信息"), Shows::Remark}},
                     parent)
    , m_buyers(buyers)
{
    nameOwners(accounts);
}

QString BuyerTableModel::ownText(int, const CYuTang& buyer, int column) const
{
    switch (column) {
    case kSafety:
        return BuyerCodes::safetyText(buyer.AnQuan);
    case kCredit:
        return BuyerCodes::creditName(buyer.XinYu);
    case kPersonal:
        // The many-argument arg() replaces the places in one pass, so a "%2" inside a name stays
        // as typed.
        return QStringLiteral("%1,%2,%3 %4 %5 %6")
            .arg(buyer.XingMing.str(), buyer.ShouJi.str(), buyer.Sheng.str(), buyer.Shi.str(), buyer.Qu.str(),
                 buyer.XiangXi.str());
    default:
        return {};
    }
}

void BuyerTableModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1), {Qt::DisplayRole});
}
