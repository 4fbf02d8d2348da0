/*
 * Serves a two-column table whose rows are positions in a buyer list. A cell's row number picks a
 * position, and that position picks the buyer, so texts are read only when a view asks for them.
 */
#include "tasks/SuggestionModel.h"

SuggestionModel::SuggestionModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SuggestionModel::show(const YuTangList& buyers, QList<qsizetype> positions)
{
    // Both lists change inside one reset, so no view reads new positions against the old buyers.
    beginResetModel();
    m_buyers = buyers;
    m_positions = std::move(positions);
    endResetModel();
}

int SuggestionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

int SuggestionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SuggestionModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return index.column() == 0 ? wangWang(index.row()) : weiXin(index.row());
}

QVariant SuggestionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("旺旺") : QStringLiteral("微信");
}
