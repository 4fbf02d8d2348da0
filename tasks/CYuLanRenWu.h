#pragma once

#include "store/CopyKeeper.h"
#include "tasks/TaskStatistics.h"

#include <QWidget>
#include <functional>

class QDateEdit;
class QTreeWidget;
class ReportView;
class TaskChart;
class TaskReportModel;

// Task statistics page ("任务统计"): how many tasks were done and how much principal and
// commission they paid out over a range of days, for every shop or for one shop, item or
// keyword of the catalogue tree, as sums or one row per task, in a list and in a chart; any
// list can be saved as a CSV file. The page only reads. Change messages keep its copies
// current but leave the shown figures alone until the operator's next action.
class CYuLanRenWu : public QWidget, public CopyKeeper {
    Q_OBJECT

public:
    enum ControlId : int {
        kList = 1000,
        kStatisticsButton = 1003,
        kDetailsButton = 1004,
        kTree = 1043,
        kStartDate = 1044,
        kEndDate = 1045,
        kOverviewButton = 1046,
        kExportButton = 1047,
        kChart = 1048,
    };

    // Asks where to save a list, proposing a file in the folder of the last export (else
    // the documents folder); an empty answer saves nothing.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

    CYuLanRenWu(TaskHolderData& data, QWidget* parent);

    void setFileChooser(FileChooser choose) { m_chooseFile = std::move(choose); }

    // What a successful export says: that it succeeded and where the file is.
    static QString exportedText(const QString& path);

protected:
    // The catalogue tree is drawn afresh whenever shops, items or keywords change.
    void followed(const Change<CDianPu>& change, qsizetype at) override;
    void followed(const Change<CHuoHao>& change, qsizetype at) override;
    void followed(const Change<CGuanJianZi>& change, qsizetype at) override;

private:
    void recompute();
    // Every shop, or the selected node of the tree; nothing when no node is selected.
    std::optional<ReportScope> scope() const;
    void showAllShops();
    void showView(TaskView view);
    void treeSelectionChanged();
    void rebuildTree();
    // The line a list without a task, and its chart, show.
    void sayWhyEmpty();
    void exportList();

    TaskHolderData& m_data;
    bool m_allShops = true;
    TaskView m_view = TaskView::Statistics;
    // The tree's first selection change after the page is made is not the operator's.
    bool m_firstSelectionPassed = false;
    QTreeWidget* m_tree;
    QDateEdit* m_start;
    QDateEdit* m_end;
    TaskReportModel* m_rows;
    ReportView* m_list;
    TaskChart* m_chart;
    FileChooser m_chooseFile;
};
