#pragma once

#include <QTableView>

// A report list: whole rows are selected, grid lines drawn, rows of one fixed height so
// that long lists open without measuring every row. A text cut short by its column shows
// whole as the cell's tooltip.
class ReportView : public QTableView {
    Q_OBJECT

public:
    // A column is as wide as given, or wider where its heading or its sample text would
    // not fit, and the list is wide enough to show every column side by side. A column that
    // grows also takes whatever the list is wider than it is when its window has its
    // smallest size (the main window's default size).
    struct Column {
        int width;
        QString sample = {};
        bool grows = false;
    };
    ReportView(QAbstractItemModel* model, const QList<Column>& columns, QWidget* parent);

    // Gives the model's columns their widths as above, for a list whose columns change;
    // answers the width they take together.
    int fitColumns(const QList<Column>& columns);

    // The first selected row from the top, or -1; several rows may be selected.
    int firstSelectedRow() const;

    // A line that says why the list shows nothing (no rows, or rows of zeros): in the middle
    // of the room below the rows; none when empty.
    void setNote(const QString& text);
    QString note() const { return m_note; }

signals:
    // A double click anywhere in the list, on a row or beside the rows.
    void doubleClickedAnywhere();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void widenTheGrowingColumn();

    QString m_note;
    int m_growing = -1;
    int m_growingWidth = 0;
    // The list's width when its window has its smallest size, as far as known yet.
    int m_widthAtSmallest = 0;
};
