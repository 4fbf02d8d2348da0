#pragma once

#include "store/Records.h"
#include "tasks/AssistantFilter.h"
#include "widgets/BuyerListModel.h"

// The task assistant's buyer list: one row per listed buyer, read from the page's buyer
// copy when the row is drawn, so that a new filter result of a hundred thousand buyers
// shows at once.
class DueBuyerModel : public BuyerListModel {
public:
    enum Column : int { kWangWang, kWeiXin, kSafety, kCredit, kGender, kOwner, kInterval, kRemark, kColumnCount };

    DueBuyerModel(const YuTangList& buyers, QObject* parent);

    // The buyer copy and the listed buyers change together: views must not read a row of
    // the old list from the new copy, so change runs while the list is being replaced.
    template <typename Change>
    void replace(Change change)
    {
        beginResetModel();
        m_listed = change();
        endResetModel();
    }

    const CYuTang& buyerAt(int row) const override { return m_buyers.at(m_listed.at(row).buyer); }

private:
    int buyerCount() const override { return int(m_listed.size()); }
    QString ownText(int row, const CYuTang& buyer, int column) const override;

    const YuTangList& m_buyers;
    QList<AssistantFilter::Listed> m_listed;
};
