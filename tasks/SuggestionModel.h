#pragma once

#include "store/Records.h"

#include <QAbstractTableModel>

// The rows of the buyer suggestion list, WangWang and WeChat number: the positions of the
// buyers found in a copy of the buyer collection taken when they were found. The copy
// shares its storage, so a hundred thousand suggestions cost one position each, and the
// rows stay as found while the collection changes.
class SuggestionModel : public QAbstractTableModel {
public:
    explicit SuggestionModel(QObject* parent);

    void show(const YuTangList& buyers, QList<qsizetype> positions);
    void clear() { show({}, {}); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString wangWang(int row) const { return m_buyers[m_positions[row]].WangWang; }
    QString weiXin(int row) const { return m_buyers[m_positions[row]].WeiXin; }

private:
    YuTangList m_buyers;
    QList<qsizetype> m_positions;
};
