/*
 * Sets up a read-only table over a RowTableModel and reports which row is selected and when the
 * list is double-clicked. The model is attached before the columns are sized, because a header
 * without sections has nothing to resize.
 */
#include "ReportView.h"

#include "RowTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

ReportView::ReportView(RowTableModel* model, const QList<int>& columnWidths, QWidget* parent)
    : QTableView(parent)
    , m_rows(model)
{
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    const QFontMetrics headerMetrics = horizontalHeader()->fontMetrics();
    for (int column = 0; column < columnWidths.size(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The larger width wins: 40 given and a heading 50 wide make the column 66.
        setColumnWidth(column, std::max(columnWidths[column], headerMetrics.horizontalAdvance(heading) + 16));
    }
}

int ReportView::firstSelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    int first = -1;
    // The selection need not be listed from top to bottom, so the smallest row is sought: 7, 2, 5
    // give 2.
    for (const QModelIndex& index : selected) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class emits doubleClicked only for a valid cell; the signal below follows in either
    // case.
    QTableView::mouseDoubleClickEvent(event);
    emit doubleClickedAnywhere();
}
