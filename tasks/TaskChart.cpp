#include "tasks/TaskChart.h"

#include "tasks/TaskStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Days are placed at noon, local time, as the date axis reads them: midnight may not
// exist on a day the clocks change.
qreal pointOf(QDate day)
{
    return qreal(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

// An axis from 0 for whole numbers: about five steps of 1, 2 or 5 times a power of ten, so
// that no label falls between two whole numbers.
QValueAxis* countAxis(qreal highest)
{
    qreal step = 1;
    const qreal next[] = {2, 2.5, 2};
    for (int i = 0; highest > 5 * step; ++i)
        step *= next[i % 3];
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setRange(0, std::max<qreal>(std::ceil(highest / step), 1) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    return axis;
}

} // namespace

TaskChart::TaskChart(QWidget* parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->layout()->setContentsMargins(0, 0, 0, 0);
    chart()->setBackgroundRoundness(0);
    // Beside the plot, so that the plot keeps the height.
    chart()->legend()->setAlignment(Qt::AlignRight);
}

void TaskChart::showReport(const TaskReport& report)
{
    clearChart();
    if (report.columns().isEmpty())
        return;
    if (report.view() == TaskView::Statistics)
        showSpend(report.statisticsRows());
    else
        showTasksPerDay(report.tasksPerDay());
}

void TaskChart::clearChart()
{
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
}

void TaskChart::showSpend(const QList<StatisticsRow>& rows)
{
    auto* benJin = new QBarSet(QStringLiteral("支出本金"));
    auto* yongJin = new QBarSet(QStringLiteral("支出佣金"));
    QStringList names;
    qreal highest = 0;
    for (const StatisticsRow& row : rows) {
        benJin->append(qreal(row.sums.benJin));
        yongJin->append(qreal(row.sums.yongJin));
        names << row.name;
        highest = std::max(highest, qreal(row.sums.total()));
    }
    auto* series = new QStackedBarSeries;
    series->append(benJin);
    series->append(yongJin);

    QChart* c = chart();
    c->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    c->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QValueAxis* money = countAxis(highest);
    c->addAxis(money, Qt::AlignLeft);
    series->attachAxis(money);
}

// No days, no axes: a date axis without dates would show the start of the epoch.
void TaskChart::showTasksPerDay(const QList<DayCount>& days)
{
    if (days.isEmpty())
        return;
    QList<QPointF> points;
    points.reserve(days.size());
    qreal highest = 0;
    for (const DayCount& d : days) {
        points << QPointF(pointOf(d.day), qreal(d.tasks));
        highest = std::max(highest, qreal(d.tasks));
    }
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("每日任务数量"));
    series->replace(points);

    QChart* c = chart();
    c->addSeries(series);
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("yyyy-MM-dd"));
    // Half a day on either side, so that a single day is a range too.
    constexpr qreal kHalfDay = 12 * 3600 * 1000;
    time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(points.first().x() - kHalfDay)),
                   QDateTime::fromMSecsSinceEpoch(qint64(points.last().x() + kHalfDay)));
    c->addAxis(time, Qt::AlignBottom);
    series->attachAxis(time);
    QValueAxis* count = countAxis(highest);
    c->addAxis(count, Qt::AlignLeft);
    series->attachAxis(count);
}
