/*
 * Sets up a read-only table of whole rows, shares out its width among the columns and paints a
 * note under the rows. The constructor needs the model first, since measuring the columns reads
 * its headings. fitColumns records which column grows and its base width; each resize then widens
 * that column from the base, not from its current width, so repeated resizes do not add up.
 */
#include "widgets/ReportView.h"

#include "widgets/CutTextTips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

ReportView::ReportView(QAbstractItemModel* model, const QList<Column>& columns, QWidget* parent)
    : QTableView(parent)
{
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    showCutTextsAsTips(*this);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    setMinimumWidth(fitColumns(columns) + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

int ReportView::fitColumns(const QList<Column>& columns)
{
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    int total = 0;
    // Forgets the former growing column, so a new set without one is not widened. If several
    // columns grow, the last one wins.
    m_growing = -1;
    for (int column = 0; column < columns.size(); ++column) {
        const QString heading = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // With a given width of 80, a padding of 16 and a heading 70 wide, the column gets 86.
        const int width =
            std::max({columns[column].width, horizontalHeader()->fontMetrics().horizontalAdvance(heading) + padding,
                      fontMetrics().horizontalAdvance(columns[column].sample) + padding});
        setColumnWidth(column, width);
        total += width;
        if (columns[column].grows) {
            m_growing = column;
            m_growingWidth = width;
        }
    }
    // The total is already summed, so the answer leaves out this widening.
    widenTheGrowingColumn();
    return total;
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    widenTheGrowingColumn();
}

void ReportView::widenTheGrowingColumn()
{
    if (m_growing < 0)
        return;
    // The list gains at most what its window gained over its smallest size (a side panel
    // may take a part, or more), so its width less that gain is never more than its width
    // at the smallest size, and is that width whenever the whole gain went to the list.
    const QWidget& frame = *window();
    const int smallest = frame.minimumWidth() > 0 ? frame.minimumWidth() : frame.minimumSizeHint().width();
    // Smallest window 800, now 1000, list 700: 700 - 200 gives 500, and the column gains 200. If a
    // panel takes 50 of that, 650 - 200 gives 450; the maximum keeps 500 and the gain is 150.
    m_widthAtSmallest = std::max(m_widthAtSmallest, width() - std::max(0, frame.width() - smallest));
    setColumnWidth(m_growing, m_growingWidth + std::max(0, width() - m_widthAtSmallest));
}

int ReportView::firstSelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // The selection need not come in row order, so the smallest row is searched for.
    int first = -1;
    for (const QModelIndex& index : selected) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    emit doubleClickedAnywhere();
}

void ReportView::setNote(const QString& text)
{
    m_note = text;
    viewport()->update();
}

void ReportView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_note.isEmpty())
        return;
    QRect room = viewport()->rect();
    const int rows = model()->rowCount();
    // Three rows of 20 in a viewport 200 high leave the note the 140 below them. Rows that fill
    // the viewport leave too little height, and the note is skipped.
    if (rows > 0)
        room.setTop(rowViewportPosition(rows - 1) + rowHeight(rows - 1));
    if (room.height() < fontMetrics().height())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(room, Qt::AlignCenter, m_note);
}
