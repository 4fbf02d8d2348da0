/*
 * Supplies the column layout and the texts specific to the due buyer list; the columns marked with
 * a Shows value have no case in ownText. The titles must stay in the order of the Column enum,
 * whose values ownText switches on. The buyers are held by reference and must outlive the model.
 */
#include "tasks/DueBuyerModel.h"

#include "store/BuyerCodes.h"

DueBuyerModel::DueBuyerModel(const YuTangList& buyers, QObject* parent)
    : BuyerListModel({{QStringLiteral("旺旺"), Shows::WangWang},
                      {QStringLiteral("微信"), Shows::WeiXin},
                      {QStringLiteral("安全等级")},
                      {QStringLiteral("信誉")},
                      {QStringLiteral("性别")},
                      {QStringLiteral("归属微信"), Shows::Owner},
                      {QStringLiteral("间隔时间")},
                      {QStringLiteral("备注信息"), Shows::Remark}},
                     parent)
    , m_buyers(buyers)
{
}

QString DueBuyerModel::ownText(int row, const CYuTang& buyer, int column) const
{
    switch (column) {
    case kSafety:
        return BuyerCodes::safetyText(buyer.AnQuan);
    case kCredit:
        return BuyerCodes::assistantCreditName(buyer.XinYu);
    case kGender:
        return BuyerCodes::genderText(buyer.XingBie);
    case kInterval: {
        const qint64 interval = m_listed.at(row).interval;
        // kNoTask is a marker and not a number of days to print, so it becomes a word.
        return interval == AssistantFilter::kNoTask ? QStringLiteral("暂无") : QString::number(interval);
    }
    default:
        return {};
    }
}
