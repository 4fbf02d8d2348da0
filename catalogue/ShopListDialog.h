#pragma once

#include "store/CopyKeeper.h"
#include "store/RecordLookup.h"
#include "store/Records.h"
#include "widgets/ReportView.h"
#include "widgets/RowTableModel.h"

#include <QDialog>
#include <optional>

class IdChoice;
class QComboBox;

// What the item and keyword dialogs share: a shop drop-down list kept in step with the
// dialog's shop copy, and a report list of records of the chosen shop, newest first, whose
// rows carry their records' ids and whose second column names the chosen shop.
class ShopListDialog : public QDialog, public CopyKeeper {
    Q_OBJECT

public:
    enum ControlId : int { kList = 1000, kShopBox = 1001 };

protected:
    ShopListDialog(const KeptCopies& copies, const QStringList& headings, const QList<ReportView::Column>& columns,
                   QWidget* parent);

    // Fills the list with the rows of the records that belong, the last of the copy first.
    template <typename Record, typename Belongs, typename RowOf>
    void fillNewestFirst(const QList<Record>& records, Belongs belongs, RowOf rowOf)
    {
        QList<RowTableModel::Row> rows;
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (belongs(*it))
                rows << rowOf(*it);
        }
        m_rows->setRows(rows);
    }

    // The row of a changed record shows it as the copy now holds it (at: its position
    // there, or -1); the row of a deleted record goes. Additions are the dialog's own.
    template <typename Record, typename RowOf>
    void followRow(const Change<Record>& change, qsizetype at, const QList<Record>& copy, qint32 Record::*id,
                   RowOf rowOf)
    {
        const int row = m_rows->rowOf(change.record.*id);
        if (row < 0)
            return;
        if (change.kind == ChangeKind::Updated && at >= 0)
            m_rows->replaceRow(row, rowOf(copy[at]));
        else if (change.kind == ChangeKind::Deleted)
            m_rows->eraseRow(row);
    }

    // The record of the first selected row, found in records by its id.
    template <typename Record>
    std::optional<Record> selected(const QList<Record>& records, qint32 Record::*id) const
    {
        const int row = m_list->firstSelectedRow();
        if (row < 0)
            return std::nullopt;
        const qint32 wanted = m_rows->idAt(row);
        return firstMatching(records, [id, wanted](const Record& record) { return record.*id == wanted; });
    }

    void followed(const Change<CDianPu>& change, qsizetype at) override;

    // What the narrow columns must show whole.
    static const QString kIdSample;
    static const QString kShopSample;

    QComboBox* m_shopBox;
    IdChoice* m_shops;
    RowTableModel* m_rows;
    ReportView* m_list;
};
