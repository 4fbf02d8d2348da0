#pragma once

#include "store/ChangeMessages.h"
#include "widgets/ControlId.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QHeaderView>
#include <optional>

// The one-column list of the shop and WeChat account dialogs: the names of a collection row
// for row in collection order, each row carrying its record's id, so that the record of the
// selected row is found by id even when two records share a name.
template <typename Record, auto IdField, auto NameField>
class NamedList {
public:
    NamedList(const QList<Record>& records, const QString& heading, QWidget* parent)
        : m_records(records)
        , m_rows(new RowTableModel({heading}, parent))
        , m_view(withId(new ReportView(m_rows, {{200}}, parent), 1000))
    {
        m_view->horizontalHeader()->setStretchLastSection(true);
        QList<RowTableModel::Row> rows;
        for (const Record& record : records)
            rows << rowOf(record);
        m_rows->setRows(rows);
    }

    ReportView* view() const { return m_view; }

    // The record of the first selected row.
    std::optional<Record> selected() const
    {
        const int row = m_view->firstSelectedRow();
        if (row < 0)
            return std::nullopt;
        for (const Record& record : m_records) {
            if (record.*IdField == m_rows->idAt(row))
                return record;
        }
        return std::nullopt;
    }

    // Shows what a change did to the collection: the record at a position appended, changed
    // or removed (a position of -1 changed nothing).
    void followed(ChangeKind kind, qsizetype at)
    {
        if (at < 0)
            return;
        switch (kind) {
        case ChangeKind::Added:
            m_rows->appendRow(rowOf(m_records[at]));
            break;
        case ChangeKind::Updated:
            m_rows->replaceRow(int(at), rowOf(m_records[at]));
            break;
        case ChangeKind::Deleted:
            m_rows->eraseRow(int(at));
            break;
        }
    }

private:
    static RowTableModel::Row rowOf(const Record& record) { return {record.*IdField, {(record.*NameField).str()}}; }

    const QList<Record>& m_records;
    RowTableModel* m_rows;
    ReportView* m_view;
};
