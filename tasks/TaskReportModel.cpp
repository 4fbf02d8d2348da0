/*
 * Serves one finished TaskReport to Qt views as a flat table, replacing the whole report at once
 * and answering each cell and title from it on request.
 */
#include "tasks/TaskReportModel.h"

TaskReportModel::TaskReportModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void TaskReportModel::show(TaskReport report)
{
    // The reset brackets the swap because both row count and columns may change; without it views
    // would keep indexes into the old report.
    beginResetModel();
    m_report = std::move(report);
    endResetModel();
}

int TaskReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_report.rowCount());
}

int TaskReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_report.columns().size());
}

QVariant TaskReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_report.cell(index.row(), index.column());
    if (role == Qt::EditRole)
        return m_report.value(index.row(), index.column());
    return {};
}

QVariant TaskReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A report computed without a scope has no columns, so the section is checked before its title
    // is read.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_report.columns().size())
        return {};
    return m_report.columns()[section].title;
}
