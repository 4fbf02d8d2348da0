#pragma once

#include <QTableView>

class RowTableModel;

// A report list of the catalogue dialogs: whole rows are selected, grid lines drawn, rows
// of one fixed height so that long lists open without measuring every row.
class ReportView : public QTableView {
    Q_OBJECT

public:
    // Columns get the given widths, or wider where their heading would not fit.
    ReportView(RowTableModel* model, const QList<int>& columnWidths, QWidget* parent);

    RowTableModel* rows() const { return m_rows; }
    // The first selected row from the top, or -1; several rows may be selected.
    int firstSelectedRow() const;

signals:
    // A double click anywhere in the list, on a row or beside the rows.
    void doubleClickedAnywhere();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    RowTableModel* m_rows;
};
