#include "tasks/TaskChart.h"

#include "tasks/TaskStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Dates below the days: about seven labels at most, each a whole number of days after
// the last, so that no date is written twice.
constexpr qint64 kMostDayLabels = 7;

// An axis from 0 for whole numbers: about five steps of 1, 2 or 5 times a power of ten, so
// that no label falls between two whole numbers.
QValueAxis* countAxis(qreal highest)
{
    qreal step = 1;
    const qreal next[] = {2, 2.5, 2};
    for (int i = 0; highest > 5 * step; ++i)
        step *= next[i % 3];
    auto* axis = new QValueAxis;
    // The digits are grouped by the chart's locale ("30,000,000").
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // A step above the highest value, so that a point there is not cut by the plot's edge.
    axis->setRange(0, (std::floor(highest / step) + 1) * step);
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
    QLocale numbers;
    numbers.setNumberOptions(numbers.numberOptions() & ~QLocale::OmitGroupSeparator);
    chart()->setLocale(numbers);
    chart()->setLocalizeNumbers(true);
    // Beside the plot, so that the plot keeps the height.
    chart()->legend()->setAlignment(Qt::AlignRight);
}

void TaskChart::showReport(const TaskReport& report)
{
    clearChart();
    if (!report.holdsTasks())
        return;
    if (report.view() == TaskView::Statistics)
        showSpend(report.statisticsRows());
    else
        showTasksPerDay(report.tasksPerDay());
}

void TaskChart::setNote(const QString& text)
{
    chart()->setTitle(text);
}

QString TaskChart::note() const
{
    return chart()->title();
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

// Each day is a point at its distance in days from the first, so that a single day is a
// visible point too. No days, no axes.
void TaskChart::showTasksPerDay(const QList<DayCount>& days)
{
    if (days.isEmpty())
        return;
    const QDate first = days.first().day;
    QList<QPointF> points;
    points.reserve(days.size());
    qreal highest = 0;
    for (const DayCount& d : days) {
        points << QPointF(qreal(first.daysTo(d.day)), qreal(d.tasks));
        highest = std::max(highest, qreal(d.tasks));
    }
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("每日任务数量"));
    series->setPointsVisible(true);
    series->replace(points);

    const qint64 span = first.daysTo(days.last().day);
    const qint64 step = std::max<qint64>(1, (span + kMostDayLabels - 2) / (kMostDayLabels - 1));
    auto* dates = new QCategoryAxis;
    dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    dates->setStartValue(-0.5);
    for (qint64 day = 0; day <= span; day += step)
        dates->append(first.addDays(day).toString(QStringLiteral("yyyy-MM-dd")), qreal(day));
    dates->setRange(-0.5, qreal(span) + 0.5);

    QChart* c = chart();
    c->addSeries(series);
    c->addAxis(dates, Qt::AlignBottom);
    series->attachAxis(dates);
    QValueAxis* count = countAxis(highest);
    c->addAxis(count, Qt::AlignLeft);
    series->attachAxis(count);
}
