/*
 * Keeps the rows in a list and tells attached views about each change. Changes to the number of
 * rows go between begin and end calls, while changed texts are announced afterwards by
 * dataChanged.
 */
#include "widgets/RowTableModel.h"

RowTableModel::RowTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{
}

int RowTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_headers.value(section);
}

void RowTableModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RowTableModel::appendRow(Row row)
{
    // The new row's index is the old count: with 3 rows it becomes row 3.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
}

void RowTableModel::replaceRow(int row, Row value)
{
    m_rows[row] = std::move(value);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RowTableModel::eraseRow(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void RowTableModel::setColumnText(int column, const QString& text)
{
    // Without rows the last index below would be -1.
    if (m_rows.isEmpty())
        return;
    // Each row must already have this cell, whereas text() reads a missing one as empty.
    for (Row& row : m_rows)
        row.cells[column] = text;
    emit dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
}

int RowTableModel::rowOf(qint32 id) const
{
    // Searches from the top, so the first of several equal ids wins.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id == id)
            return row;
    }
    return -1;
}
