/*
 * Shows a report of the tasks in a chosen part of the catalogue over a range of days, as a list
 * with a chart below it, and exports that list. The tree node or the all-shops flag, the view and
 * the two dates together determine the report. Changing one of them leads to recompute(), which
 * fills the model first and then fits the list, the chart and the note to it. Catalogue changes go
 * through rebuildTree(), which keeps the chosen node and leaves the report alone unless that node
 * has gone.
 */
#include "tasks/CYuLanRenWu.h"

#include "platform/Prompter.h"
#include "platform/SheetWriter.h"
#include "tasks/CatalogueTree.h"
#include "tasks/CsvFile.h"
#include "tasks/ExportFolder.h"
#include "tasks/TaskChart.h"
#include "tasks/TaskReportModel.h"
#include "widgets/ControlId.h"
#include "widgets/CutTextTips.h"
#include "widgets/DatePicker.h"
#include "widgets/FileDialogs.h"
#include "widgets/ReportView.h"

#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTreeWidth = 200;
// Less leaves the axes no room for their labels.
constexpr int kChartHeight = 220;
// What a list without a task says: the account has no shop yet, the range holds no day, or
// no task falls in it.
const QString kNoShops = QStringLiteral("还没有店铺,请先在“店铺”菜单中添加店铺");
const QString kStartAfterEnd = QStringLiteral("开始时间晚于结束时间,请重新选择");
const QString kNothingInRange = QStringLiteral("所选时间内没有任务");

// exportList() calls this through m_chooseFile and takes an empty path to mean that no file was
// chosen.
QString chooseCsvFile(QWidget* parent, const QString& proposed)
{
    return FileDialogs::saveFile(parent, QStringLiteral("导出CSV"), proposed,
                                 QStringLiteral("CSV 文件 (*.csv);;Excel 表格 (*.xlsx)"));
}

// Describes a node by the texts on its way up to the shop. A keyword node K under item A of shop S
// gives shop S, item A and keyword K; an item node leaves the keyword empty. The texts in the tree
// must therefore stay the plain names the report is looked up by.
ReportScope scopeOfNode(const QTreeWidgetItem& node)
{
    ReportScope scope;
    scope.shop = CatalogueTree::shopNodeOf(node).text(0);
    switch (CatalogueTree::levelOf(node)) {
    case CatalogueTree::Level::Shop:
        scope.level = ReportScope::Level::Shop;
        break;
    case CatalogueTree::Level::Item:
        scope.level = ReportScope::Level::Item;
        scope.item = node.text(0);
        break;
    case CatalogueTree::Level::Keyword:
        scope.level = ReportScope::Level::Keyword;
        scope.item = node.parent()->text(0);
        scope.keyword = node.text(0);
        break;
    }
    return scope;
}

} // namespace

CYuLanRenWu::CYuLanRenWu(TaskHolderData& data, QWidget* parent)
    : QWidget(parent)
    , CopyKeeper(data.copies())
    , m_data(data)
    , m_tree(withId(new QTreeWidget(this), kTree))
    , m_start(withId(shortDatePicker(this), kStartDate))
    , m_end(withId(shortDatePicker(this), kEndDate))
    , m_rows(new TaskReportModel(this))
    , m_list(withId(new ReportView(m_rows, {}, this), kList))
    , m_chart(withId(new TaskChart(this), kChart))
    , m_chooseFile(chooseCsvFile)
{
    auto* overview = withId(new QPushButton(QStringLiteral("任务总览"), this), kOverviewButton);
    auto* statistics = withId(new QPushButton(QStringLiteral("任务统计"), this), kStatisticsButton);
    auto* details = withId(new QPushButton(QStringLiteral("任务详情"), this), kDetailsButton);
    auto* exportButton = withId(new QPushButton(QStringLiteral("导出CSV"), this), kExportButton);

    m_tree->setHeaderHidden(true);
    showCutTextsAsTips(*m_tree);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setFixedWidth(kTreeWidth);

    auto* actions = new QHBoxLayout;
    actions->addWidget(overview);
    actions->addWidget(new QLabel(QStringLiteral("开始时间"), this));
    actions->addWidget(m_start);
    actions->addWidget(new QLabel(QStringLiteral("结束时间"), this));
    actions->addWidget(m_end);
    actions->addWidget(statistics);
    actions->addWidget(details);
    actions->addStretch();
    actions->addWidget(exportButton);

    // The list comes first; the chart below it shares the height, and the operator can
    // move the border between them.
    auto* results = new QSplitter(Qt::Vertical, this);
    results->addWidget(m_list);
    results->addWidget(m_chart);
    results->setStretchFactor(0, 1);
    results->setStretchFactor(1, 1);
    results->setChildrenCollapsible(false);
    m_chart->setMinimumHeight(kChartHeight);

    auto* side = new QVBoxLayout;
    side->addLayout(actions);
    side->addWidget(results, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(side, 1);

    const QDate today = QDate::currentDate();
    m_start->setDate(today);
    m_end->setDate(today);
    // The report has to exist before rebuildTree(), which ends in sayWhyEmpty() and asks it
    // whether it holds tasks. The signals are connected after both, so setting the dates does not
    // compute the report twice.
    recompute();
    rebuildTree();

    connect(overview, &QPushButton::clicked, this, &CYuLanRenWu::showAllShops);
    connect(statistics, &QPushButton::clicked, this, [this] { showView(TaskView::Statistics); });
    connect(details, &QPushButton::clicked, this, [this] { showView(TaskView::Details); });
    connect(exportButton, &QPushButton::clicked, this, &CYuLanRenWu::exportList);
    for (QDateEdit* picker : {m_start, m_end})
        connect(picker, &QDateEdit::dateChanged, this, &CYuLanRenWu::recompute);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CYuLanRenWu::treeSelectionChanged);
}

void CYuLanRenWu::recompute()
{
    const DayRange range{TaskDay::of(m_start->date()), TaskDay::of(m_end->date())};
    // The model takes the report over first, because the column widths and the chart below are
    // read back from it.
    m_rows->show(TaskReport::compute(m_data, scope(), m_view, range));
    QList<ReportView::Column> widths;
    // The columns come with each report, so the widths are fitted again every time and the list is
    // created without any.
    for (const TaskReport::Column& column : m_rows->report().columns())
        widths.append({column.width, column.sample});
    m_list->fitColumns(widths);
    m_chart->showReport(m_rows->report());
    sayWhyEmpty();
}

// The all-shops flag wins over a current node. A default ReportScope stands for every shop,
// whereas no scope at all means that nothing is chosen.
std::optional<ReportScope> CYuLanRenWu::scope() const
{
    if (m_allShops)
        return ReportScope{};
    const QTreeWidgetItem* node = m_tree->currentItem();
    return node ? std::optional(scopeOfNode(*node)) : std::nullopt;
}

// The tree lets go of its node, so that choosing the same node again is a change.
void CYuLanRenWu::showAllShops()
{
    m_allShops = true;
    {
        // Unblocked, clearing the node would reach treeSelectionChanged(), which would reset the
        // flag just set.
        const QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(nullptr);
    }
    recompute();
}

void CYuLanRenWu::showView(TaskView view)
{
    m_view = view;
    recompute();
}

void CYuLanRenWu::treeSelectionChanged()
{
    // The first change the tree reports is merely noted; the flag and the list stay as they were.
    // Changes made while the tree's signals are blocked do not count as that first one.
    if (!m_firstSelectionPassed) {
        m_firstSelectionPassed = true;
        return;
    }
    // Cleared before recomputing, since scope() looks at this flag before it looks at the node.
    m_allShops = false;
    recompute();
}

// The chosen node is chosen again, and the list stays as it is. When the shop, item or
// keyword the list is about has gone, the page goes back to every shop.
void CYuLanRenWu::rebuildTree()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    // The key is taken before the rebuild and is used to find the node again; the old node pointer
    // must not be used afterwards.
    const std::optional<CatalogueTree::NodeKey> chosen =
        node ? std::optional(CatalogueTree::keyOf(*node)) : std::nullopt;
    {
        const QSignalBlocker quiet(m_tree);
        CatalogueTree::rebuild(*m_tree, m_data.arrDianPu, m_data.arrHuoHao, m_data.arrGuanJianZi);
        // find() may yield no node, which leaves the tree without a current one; the test below
        // recognises a vanished choice by that.
        if (chosen)
            m_tree->setCurrentItem(CatalogueTree::find(*m_tree, *chosen));
    }
    // While the flag is set, the list is about every shop even if a node is current, so losing
    // that node changes nothing in it.
    if (chosen && !m_tree->currentItem() && !m_allShops)
        showAllShops();
    // Needed even when the list stays the same: the first shop added or the last one deleted
    // changes the reason shown.
    sayWhyEmpty();
}

// The first reason that applies is the one shown, so an account without shops reads about shops
// even if its dates are reversed too. Equal dates are a range of one day. When there are tasks,
// the text stays empty and replaces an earlier note.
void CYuLanRenWu::sayWhyEmpty()
{
    QString why;
    if (m_data.arrDianPu.isEmpty())
        why = kNoShops;
    else if (m_start->date() > m_end->date())
        why = kStartAfterEnd;
    else if (!m_rows->report().holdsTasks())
        why = kNothingInRange;
    m_list->setNote(why);
    m_chart->setNote(why);
}

void CYuLanRenWu::exportList()
{
    const QString path = m_chooseFile(this, QDir(ExportFolder::start()).filePath(QStringLiteral("任务统计.csv")));
    if (path.isEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A name ending in .xlsx is saved as a workbook, any other as CSV.
    const std::optional<QString> failure =
        SheetWriter::isXlsx(path)
            ? SheetWriter::save(path, CsvFile::headerOf(*m_rows), CsvFile::rowsOf(*m_rows), QStringLiteral("任务统计"))
            : CsvFile::save(path, *m_rows);
    // Restored before either message appears, on success and failure alike, so that the operator
    // does not answer it under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (failure) {
        prompt(QStringLiteral("导出失败!\r\n错误信息:") + *failure);
        return;
    }
    // Reached after a successful save only, so a folder that could not be written to is not
    // remembered.
    ExportFolder::remember(path);
    prompt(exportedText(path));
}

void CYuLanRenWu::followed(const Change<CDianPu>&, qsizetype)
{
    rebuildTree();
}

void CYuLanRenWu::followed(const Change<CHuoHao>&, qsizetype)
{
    rebuildTree();
}

void CYuLanRenWu::followed(const Change<CGuanJianZi>&, qsizetype)
{
    rebuildTree();
}

// Shows the path with the platform's own separators: on Windows, C:/a/b.csv reads C:\a\b.csv.
QString CYuLanRenWu::exportedText(const QString& path)
{
    return QStringLiteral("导出成功\r\n文件保存在:%1").arg(QDir::toNativeSeparators(path));
}
