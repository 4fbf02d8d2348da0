/*
 * Lets the user match the columns of a table file to buyer fields and then runs the import.
 * Reading a sheet replaces m_read and rebuilds the preview, whose first row holds one choice list
 * per column. mapping() reads the chosen fields back from those lists whenever they are needed, so
 * no second copy has to be kept in step. start() prepares the rows with that mapping, stores them
 * under a progress window and shows the report.
 */
#include "buyers/BuyerImportDialog.h"

#include "platform/Prompter.h"
#include "store/CShuJuKu.h"
#include "widgets/ControlId.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kNotImported = QStringLiteral("（不导入）");

} // namespace

BuyerImportDialog::BuyerImportDialog(const QString& path, const YuTangList& pool, const WeiXinList& accounts,
                                     QWidget* parent)
    : QDialog(parent)
    , m_path(path)
    , m_pool(pool)
    , m_accounts(accounts)
    , m_sheets(withId(new QComboBox(this), kSheetChoice))
    , m_preview(withId(new QTableWidget(this), kPreview))
    , m_summary(withId(new QLabel(this), kSummary))
{
    setWindowTitle(QStringLiteral("导入表格 - %1").arg(QFileInfo(path).fileName()));
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("工作表："), this));
    sheetRow->addWidget(m_sheets, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* startButton = withId(buttons->addButton(QStringLiteral("开始导入"), QDialogButtonBox::AcceptRole),
                                      kStartButton);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sheetRow);
    layout->addWidget(new QLabel(QStringLiteral("第一行是表头；请核对每一列导入到哪一项（预览前%1行）：")
                                     .arg(kPreviewRows),
                                 this));
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    m_preview->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(900, 420);

    // Read before the list is filled, because the names of the sheets come with the result.
    readSheet({});
    if (!m_read.sheets.isEmpty()) {
        const QSignalBlocker quiet(m_sheets);
        m_sheets->addItems(m_read.sheets);
    } else {
        m_sheets->setEnabled(false);
    }
    // Connected only after the names are in: filling the list selects an entry, and that would
    // read the file again.
    connect(m_sheets, &QComboBox::currentTextChanged, this, &BuyerImportDialog::readSheet);
    // The dialog closes on any outcome, even a cancelled or failed import, since the report has
    // been shown by then. It stays open when start() answers nothing, so that the user can correct
    // the choice.
    connect(startButton, &QPushButton::clicked, this, [this] {
        if (start())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// m_read is replaced even when reading fails, and start() tests ok() again before it uses the
// rows.
void BuyerImportDialog::readSheet(const QString& sheet)
{
    m_read = SheetFile::read(m_path, sheet);
    if (!m_read.ok())
        prompt(QStringLiteral("读取表格失败：") + m_read.error);
    fillPreview();
}

void BuyerImportDialog::fillPreview()
{
    // Emptied together with the table, so that mapping() does not count columns of the sheet shown
    // before.
    m_fields.clear();
    m_preview->clear();
    const SheetFile::Rows& rows = m_read.rows;
    qsizetype columns = 0;
    // The bound includes kPreviewRows because row 0 is the header. Rows can differ in length, so
    // the widest one shown sets the number of columns; a column that first appears further down
    // gets no list.
    for (qsizetype r = 0; r < rows.size() && r <= kPreviewRows; ++r)
        columns = std::max(columns, rows[r].size());
    m_preview->setColumnCount(int(columns));
    const int shown = int(std::min<qsizetype>(rows.size(), kPreviewRows + 1));
    // One row more than the sheet rows shown, for the choice lists. Sheet row r therefore stands
    // in table row r + 1, while its label keeps the sheet's own numbering, with the header as 1.
    m_preview->setRowCount(shown + 1);
    // value(0) gives an empty row for an empty sheet, where an index would be out of range.
    const BuyerSheet::Mapping guessed = BuyerSheet::guessMapping(rows.value(0));
    QStringList vertical{QStringLiteral("导入为")};
    for (int r = 0; r < shown; ++r)
        vertical << QString::number(r + 1);
    m_preview->setVerticalHeaderLabels(vertical);
    for (int c = 0; c < int(columns); ++c) {
        auto* choice = new QComboBox(m_preview);
        choice->addItem(kNotImported);
        for (BuyerSheet::Field f : BuyerSheet::fields())
            choice->addItem(BuyerSheet::header(f), int(f));
        const std::optional<BuyerSheet::Field> field = guessed.value(c);
        // Set before the signal is connected, so the guess does not run the handler while m_fields
        // is still being filled.
        choice->setCurrentIndex(field ? choice->findData(int(*field)) : 0);
        connect(choice, &QComboBox::currentIndexChanged, this, [this] {
            m_summary->setText(BuyerSheet::mapsWangWang(mapping()) ? QString()
                                                                   : QStringLiteral("请为“旺旺名”选择一列"));
        });
        m_preview->setCellWidget(0, c, choice);
        m_fields << choice;
        // A row shorter than the widest one gives empty cells.
        for (int r = 0; r < shown; ++r)
            m_preview->setItem(r + 1, c, new QTableWidgetItem(rows[r].value(c)));
    }
    m_summary->setText(BuyerSheet::mapsWangWang(mapping()) ? QStringLiteral("共%1行（含表头）").arg(rows.size())
                                                            : QStringLiteral("请为“旺旺名”选择一列"));
}

// Entry c belongs to column c, because m_fields is filled from left to right.
BuyerSheet::Mapping BuyerImportDialog::mapping() const
{
    BuyerSheet::Mapping m;
    for (const QComboBox* choice : m_fields) {
        // The entry for not importing carries no data. Validity is tested rather than the number,
        // since toInt() would also give 0 for missing data.
        const QVariant field = choice->currentData();
        m << (field.isValid() ? std::optional<BuyerSheet::Field>(BuyerSheet::Field(field.toInt())) : std::nullopt);
    }
    return m;
}

// A column outside the preview gives a null list and changes nothing; no field selects the entry
// for not importing.
void BuyerImportDialog::chooseField(int column, std::optional<BuyerSheet::Field> field)
{
    QComboBox* choice = m_fields.value(column);
    if (choice)
        choice->setCurrentIndex(field ? choice->findData(int(*field)) : 0);
}

std::optional<BuyerImport::Outcome> BuyerImportDialog::start()
{
    if (!m_read.ok() || m_read.rows.isEmpty())
        return std::nullopt;
    const BuyerSheet::Mapping chosen = mapping();
    if (!BuyerSheet::mapsWangWang(chosen)) {
        prompt(QStringLiteral("请为“旺旺名”选择一列"));
        return std::nullopt;
    }
    // Duplicates are looked for in the pool handed over when the dialog was made. Names stored
    // since then are found by the batches.
    const BuyerSheet::Prepared prepared = BuyerSheet::prepare(m_read.rows, chosen, m_pool, m_accounts);
    QProgressDialog progress(QStringLiteral("正在导入…"), QStringLiteral("取消"), 0, int(prepared.buyers.size()), this);
    progress.setWindowTitle(QStringLiteral("导入表格"));
    progress.setObjectName(QStringLiteral("importProgress"));
    // Without this the window would wait before it appears, and a short import would show none.
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    // Stays in scope for the whole run, because the batches work on its connection.
    CShuJuKu db;
    if (!db.IsOpen())
        return std::nullopt;
    // Between batches the window is drawn again and a click on "取消" is heard; the batch
    // that runs is finished first.
    const BuyerImport::Outcome outcome =
        BuyerImport::store(db.connection(), prepared, [&](qsizetype done, qsizetype total) {
            progress.setValue(int(done));
            progress.setLabelText(QStringLiteral("正在导入… %1 / %2").arg(done).arg(total));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    // A failed batch leaves the bar short of its maximum, and the window would otherwise still be
    // open behind the report.
    progress.reset();
    prompt(BuyerImport::report(outcome));
    return outcome;
}
