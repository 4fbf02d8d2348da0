#pragma once

#include "buyers/BuyerImport.h"
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "store/Records.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

// "导入表格": shows the first rows of a spreadsheet under a choice of field per column
// (guessed from the headers, corrected by the operator), then stores the rows with a
// progress bar that can cancel between batches, and tells what was stored, what was a
// duplicate and what was refused, row by row.
class BuyerImportDialog : public QDialog {
    Q_OBJECT

public:
    enum ControlId : int { kSheetChoice = 1201, kPreview = 1202, kStartButton = 1203, kSummary = 1204 };
    static constexpr int kPreviewRows = 8;

    BuyerImportDialog(const QString& path, const YuTangList& pool, const WeiXinList& accounts, QWidget* parent);

    // Whether the file could be read; when not, the reason has been shown.
    bool readable() const { return m_read.ok(); }
    // The field chosen for each column.
    BuyerSheet::Mapping mapping() const;
    // Chooses the field of a column, as the operator does in the preview.
    void chooseField(int column, std::optional<BuyerSheet::Field> field);
    // The rows stored by "开始导入", run here; what happened is shown, and answered.
    std::optional<BuyerImport::Outcome> start();

private:
    void readSheet(const QString& sheet);
    void fillPreview();

    QString m_path;
    const YuTangList& m_pool;
    const WeiXinList& m_accounts;
    SheetFile::Read m_read;
    QComboBox* m_sheets;
    QTableWidget* m_preview;
    QLabel* m_summary;
    QList<QComboBox*> m_fields;
};
