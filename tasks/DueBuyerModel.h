#pragma once

#include "store/Records.h"
#include "tasks/AssistantFilter.h"

#include <QAbstractTableModel>
#include <QHash>

// The task assistant's buyer list: one row per listed buyer, read from the page's buyer
// copy when the row is drawn, so that a new filter result of a hundred thousand buyers
// shows at once.
class DueBuyerModel : public QAbstractTableModel {
public:
    enum Column : int { kWangWang, kWeiXin, kSafety, kCredit, kGender, kOwner, kInterval, kRemark, kColumnCount };

    DueBuyerModel(const YuTangList& buyers, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The buyer copy and the listed buyers change together: views must not read a row of
    // the old list from the new copy, so change runs while the list is being replaced.
    template <typename Change>
    void replace(Change change)
    {
        beginResetModel();
        m_listed = change();
        endResetModel();
    }
    // A buyer shows the name of the first account with its owner id.
    void nameOwners(const WeiXinList& accounts);

    const CYuTang& buyerAt(int row) const { return m_buyers.at(m_listed.at(row).buyer); }
    QString text(int row, int column) const;

private:
    const YuTangList& m_buyers;
    QList<AssistantFilter::Listed> m_listed;
    QHash<qint32, QString> m_ownerNames;
};
