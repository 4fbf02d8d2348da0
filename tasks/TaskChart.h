#pragma once

#include <QChartView>

class TaskReport;
struct DayCount;
struct StatisticsRow;

// A chart of what the task statistics list shows: in the statistics view the money each
// row paid out, principal and commission stacked; in the details view the tasks per day. A
// list without a task has no chart, only the note that says why.
class TaskChart : public QChartView {
public:
    explicit TaskChart(QWidget* parent);

    void showReport(const TaskReport& report);
    // The line above the chart; none when empty.
    void setNote(const QString& text);
    QString note() const;

private:
    void clearChart();
    void showSpend(const QList<StatisticsRow>& rows);
    void showTasksPerDay(const QList<DayCount>& days);
};
