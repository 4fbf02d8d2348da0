#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of a report list: the texts shown in each row and the id of the record the row
// shows, so that a row is found again by its record even when two rows read the same.
class RowTableModel : public QAbstractTableModel {
public:
    struct Row {
        qint32 id;
        QStringList cells;
    };

    explicit RowTableModel(QStringList headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(QList<Row> rows);
    void appendRow(Row row);
    void replaceRow(int row, Row value);
    void eraseRow(int row);
    // Puts text into one column of every row.
    void setColumnText(int column, const QString& text);

    // The row showing the record with this id, or -1.
    int rowOf(qint32 id) const;
    qint32 idAt(int row) const { return m_rows.at(row).id; }
    QString text(int row, int column) const { return m_rows.at(row).cells.value(column); }

private:
    QStringList m_headers;
    QList<Row> m_rows;
};
