#pragma once

#include "store/Records.h"
#include "tasks/TaskHolderData.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <compare>
#include <memory>
#include <optional>

// A calendar day as a task carries it; days compare by year, then month, then day.
struct TaskDay {
    qint32 year = 0;
    qint32 month = 0;
    qint32 day = 0;

    static TaskDay of(const CRenWu& task) { return {task.Nian, task.Yue, task.Ri}; }
    static TaskDay of(QDate date) { return {date.year(), date.month(), date.day()}; }
    friend auto operator<=>(const TaskDay&, const TaskDay&) = default;
};

// The days from first to last, both included; a first day after the last holds none.
struct DayRange {
    TaskDay first;
    TaskDay last;

    bool contains(const CRenWu& task) const
    {
        const TaskDay day = TaskDay::of(task);
        return first <= day && day <= last;
    }
};

enum class TaskView { Statistics, Details };

// What the list covers: every shop, or the shop, item or keyword of a catalogue tree node,
// named by the texts of the node and its ancestors.
struct ReportScope {
    enum class Level { AllShops, Shop, Item, Keyword };
    Level level = Level::AllShops;
    QString shop;
    QString item;
    QString keyword;
};

// How many tasks and how much money they paid out. Sixty-four bits, since a year of a large
// account passes what thirty-two hold.
struct TaskSums {
    qint64 count = 0;
    qint64 benJin = 0;
    qint64 yongJin = 0;

    qint64 total() const { return benJin + yongJin; }
    void add(const CRenWu& task)
    {
        ++count;
        benJin += task.BenJin;
        yongJin += task.YongJin;
    }
    friend bool operator==(const TaskSums&, const TaskSums&) = default;
};

struct StatisticsRow {
    QString name;
    TaskSums sums;
};

// The tasks of one day of a details list; days without tasks between two with tasks are
// given only at the edges of the gap, where the count drops to 0 and rises again.
struct DayCount {
    QDate day;
    qint64 tasks = 0;
    friend bool operator==(const DayCount&, const DayCount&) = default;
};

// The list of one recompute: its columns, its rows and their texts. A details row names a
// task of the copies as they were at the recompute, so later changes to the copies leave
// the list as it is shown until the next recompute.
class TaskReport {
public:
    // What a column shows of a statistics row or a task.
    enum class Field {
        Name,
        Count,
        SumBenJin,
        SumYongJin,
        SumTotal,
        Shop,
        Item,
        Keyword,
        WangWang,
        WeiXin,
        Date,
        BenJin,
        YongJin
    };
    struct Column {
        QString title;
        int width;
        Field field;
        // As wide a text as the column shows, where that is known: the column is made at
        // least as wide.
        QString sample = {};
    };

    // The columns of a scope in a view, with their widths.
    static QList<Column> columnsOf(ReportScope::Level level, TaskView view);

    // The list for a scope over a range of days. Without a scope, or when the scope's shop
    // is not among the shops with a task collection, the list is empty and no task is read.
    static TaskReport compute(const TaskHolderData& copies, const std::optional<ReportScope>& scope, TaskView view,
                              DayRange range);

    TaskReport() = default;

    TaskView view() const { return m_view; }
    const QList<Column>& columns() const { return m_columns; }
    qsizetype rowCount() const;
    QString cell(qsizetype row, int column) const;
    // Whether any task is counted or listed: statistics rows may all be zeros.
    bool holdsTasks() const;
    // The cell as a workbook keeps it: counts and money as numbers, the day as a date (as
    // its text when it is no calendar day), the rest as texts.
    QVariant value(qsizetype row, int column) const;

    const QList<StatisticsRow>& statisticsRows() const { return m_statistics; }
    // The tasks of the details list per day, from its first day to its last.
    QList<DayCount> tasksPerDay() const;

private:
    struct Snapshot;
    struct TaskRef {
        qint32 position;
        qint32 index;
    };

    const CRenWu& taskAt(qsizetype row) const;
    QVariant detailValue(const CRenWu& task, qint32 position, Field field) const;

    TaskView m_view = TaskView::Statistics;
    QList<Column> m_columns;
    QList<StatisticsRow> m_statistics;
    QList<TaskRef> m_tasks;
    std::shared_ptr<const Snapshot> m_snapshot;
};

// The date as the lists show it: "2018年11月9日".
QString dateText(const CRenWu& task);
