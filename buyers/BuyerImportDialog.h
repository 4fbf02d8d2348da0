#pragma once

#include "buyers/BuyerImport.h"
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "store/Records.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class SheetReading;

// "导入表格": reads the spreadsheet on a thread of its own, shows its first rows under a
// choice of field per column (guessed from the headers, corrected by the operator) and
// the owner for rows that name none, then stores the rows with a progress window that can
// cancel between batches and is gone when the import ends, and tells what was stored,
// what was a duplicate and what was refused, row by row. A file that cannot be read is
// said so and closes the dialog; a sheet that cannot be read is said so, and another
// sheet of the workbook may be chosen.
class BuyerImportDialog : public QDialog {
    Q_OBJECT

public:
    enum ControlId : int {
        kSheetChoice = 1201,
        kPreview = 1202,
        kStartButton = 1203,
        kSummary = 1204,
        kOwnerChoice = 1205
    };
    static constexpr int kPreviewRows = 8;
    // Columns offered for import: a sheet may reach 16,384 columns, but a drop-down list
    // per column would make the preview slow and big long before that.
    static constexpr int kMostColumns = 256;
    static inline const QString kNoOwnerEntry = QStringLiteral("（不指定）");

    BuyerImportDialog(const QString& path, const YuTangList& pool, const WeiXinList& accounts, QWidget* parent);
    ~BuyerImportDialog() override;

    // Whether a sheet is being read; "开始导入" waits for it.
    bool reading() const;
    // The field chosen for each column.
    BuyerSheet::Mapping mapping() const;
    // Chooses the field of a column, as the operator does in the preview.
    void chooseField(int column, std::optional<BuyerSheet::Field> field);
    // The rows stored by "开始导入", run here; what happened is shown, and answered.
    std::optional<BuyerImport::Outcome> start();

signals:
    // A sheet was read and its preview shown.
    void sheetShown();

private:
    void readSheet(const QString& sheet);
    void sheetRead(const SheetFile::Read& read);
    void fillPreview();
    void showMappingState();

    QString m_path;
    const YuTangList& m_pool;
    const WeiXinList& m_accounts;
    SheetReading* m_reading;
    SheetFile::Read m_read;
    QComboBox* m_sheets;
    QComboBox* m_owner;
    QTableWidget* m_preview;
    QLabel* m_summary;
    QPushButton* m_startButton;
    QList<QComboBox*> m_fields;
};
