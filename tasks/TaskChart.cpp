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

namespace {

// Days are placed at noon, local time, as the date axis reads them: midnight may not
// exist on a day the clocks change.
qreal pointOf(QDate day)
{
    return qreal(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch());
}

QValueAxis* countAxis(qreal highest)
{
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setRange(0, std::max<qreal>(highest, 1));
    axis->applyNiceNumbers();
    return axis;
}

} // namespace

TaskChart::TaskChart(QWidget* parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->layout()->setContentsMargins(0, 0, 0, 0);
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
    c->setTitle({});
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
    c->setTitle(QStringLiteral("共计支出"));
    c->legend()->setVisible(true);
    c->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    c->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QValueAxis* money = countAxis(highest);
    c->addAxis(money, Qt::AlignLeft);
    series->attachAxis(money);
}

void TaskChart::showTasksPerDay(const QList<DayCount>& days)
{
    QList<QPointF> points;
    points.reserve(days.size());
    qreal highest = 0;
    for (const DayCount& d : days) {
        points << QPointF(pointOf(d.day), qreal(d.tasks));
        highest = std::max(highest, qreal(d.tasks));
    }
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("任务数量"));
    series->replace(points);

    QChart* c = chart();
    c->setTitle(QStringLiteral("每日任务数量"));
    c->legend()->setVisible(false);
    c->addSeries(series);
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("yyyy-MM-dd"));
    if (!days.isEmpty()) {
        // Half a day on either side, so that a single day is a range too.
        constexpr qreal kHalfDay = 12 * 3600 * 1000;
        time->setRange(QDateTime::fromMSecsSinceEpoch(qint64(points.first().x() - kHalfDay)),
                       QDateTime::fromMSecsSinceEpoch(qint64(points.last().x() + kHalfDay)));
    }
    c->addAxis(time, Qt::AlignBottom);
    series->attachAxis(time);
    QValueAxis* count = countAxis(highest);
    c->addAxis(count, Qt::AlignLeft);
    series->attachAxis(count);
}
