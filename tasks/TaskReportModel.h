#pragma once

#include "tasks/TaskStatistics.h"

#include <QAbstractTableModel>

// The task statistics list: what the last recompute found, its texts made only for the
// rows that are drawn, so a details list of a year opens at once. Its values (numbers and
// dates as such) are the edit role's, for a workbook.
class TaskReportModel : public QAbstractTableModel {
public:
    explicit TaskReportModel(QObject* parent = nullptr);

    void show(TaskReport report);
    const TaskReport& report() const { return m_report; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TaskReport m_report;
};
