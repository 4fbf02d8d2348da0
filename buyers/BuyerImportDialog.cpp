/*
 * Takes the operator from a chosen spreadsheet to stored buyers. The constructor asks SheetReading
 * for a sheet; the result arrives in sheetRead(), which fills the preview with one drop-down per
 * column. Those drop-downs are the only record of the column choices: mapping() reads them afresh
 * each time it is needed. start() hands the rows and the mapping to BuyerSheet::prepare(), passes
 * the prepared buyers to BuyerImport::store() under a progress window and shows the report. A new
 * sheet choice repeats the reading and replaces the preview.
 */
#include "buyers/BuyerImportDialog.h"

#include "buyers/SheetReading.h"
#include "platform/Prompter.h"
#include "store/BuyerCodes.h"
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
#include <memory>

namespace {

const QString kNotImported = QStringLiteral("（不导入）");

} // namespace

BuyerImportDialog::BuyerImportDialog(const QString& path, const YuTangList& pool, const WeiXinList& accounts,
                                     QWidget* parent)
    : QDialog(parent)
    , m_path(path)
    , m_pool(pool)
    , m_accounts(accounts)
    , m_reading(new SheetReading(this))
    , m_sheets(withId(new QComboBox(this), kSheetChoice))
    , m_owner(withId(new QComboBox(this), kOwnerChoice))
    , m_preview(withId(new QTableWidget(this), kPreview))
    , m_summary(withId(new QLabel(this), kSummary))
{
    setWindowTitle(QStringLiteral("导入表格 - %1").arg(QFileInfo(path).fileName()));
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(new QLabel(QStringLiteral("工作表："), this));
    sheetRow->addWidget(m_sheets, 1);
    sheetRow->addWidget(new QLabel(QStringLiteral("未写归属微信的行归属："), this));
    sheetRow->addWidget(m_owner, 1);
    // The entry carries kNoOwner as its data, as the account entries carry their WeiXinId, so
    // start() can pass the current data on without a special case.
    m_owner->addItem(kNoOwnerEntry, BuyerCodes::kNoOwner);
    for (const CGuiShuWeiXin& account : accounts)
        m_owner->addItem(account.WeiXin.str(), account.WeiXinId);
    auto* buttons = new QDialogButtonBox(this);
    m_startButton = withId(buttons->addButton(QStringLiteral("开始导入"), QDialogButtonBox::AcceptRole), kStartButton);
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

    // Disabled until the first read has delivered the sheet names; sheetRead() enables it.
    m_sheets->setEnabled(false);
    connect(m_reading, &SheetReading::finished, this, &BuyerImportDialog::sheetRead);
    connect(m_sheets, &QComboBox::currentTextChanged, this, &BuyerImportDialog::readSheet);
    // The dialog closes only when start() yields an outcome. When it yields none, for instance
    // because no column is mapped to WangWang, the dialog stays open and the choice can be
    // corrected.
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (start())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The sheet names come only with a read, so the first request goes out with an empty name.
    readSheet({});
}

// The reading thread is joined before the dialog's rows and controls go.
BuyerImportDialog::~BuyerImportDialog()
{
    // As a child object it would otherwise be deleted by the QObject base destructor, which runs
    // after m_read and m_fields have been destroyed.
    delete m_reading;
}

bool BuyerImportDialog::reading() const
{
    return m_reading->busy();
}

void BuyerImportDialog::readSheet(const QString& sheet)
{
    // The button stays off until sheetRead() has a good result, so rows of the former sheet can't
    // be imported while another is being read.
    m_startButton->setEnabled(false);
    m_summary->setText(QStringLiteral("正在读取表格…"));
    m_reading->request(m_path, sheet);
}

void BuyerImportDialog::sheetRead(const SheetFile::Read& read)
{
    m_read = read;
    // The names are taken from the first read that has any. Later reads leave the list alone,
    // which keeps the operator's choice.
    if (m_sheets->count() == 0 && !m_read.sheets.isEmpty()) {
        // Adding entries to an empty combo box selects the first one and emits currentTextChanged,
        // which would have readSheet() read again.
        const QSignalBlocker quiet(m_sheets);
        m_sheets->addItems(m_read.sheets);
        m_sheets->setEnabled(true);
    }
    if (!m_read.ok()) {
        prompt(QStringLiteral("读取表格失败：") + m_read.error);
        // A workbook's other sheets may still be chosen (the first may be a chart).
        if (m_sheets->count() == 0) {
            // Without sheet names there is nothing else to choose, so the dialog ends here and
            // sheetShown() is not emitted.
            reject();
            return;
        }
        // The preview is then built from no rows and comes out empty, while the sheet list stays
        // usable.
        m_read.rows.clear();
    }
    fillPreview();
    m_startButton->setEnabled(m_read.ok());
    emit sheetShown();
}

void BuyerImportDialog::fillPreview()
{
    // The table owns the drop-downs set into its cells, so the pointers to them are dropped before
    // the table is emptied.
    m_fields.clear();
    m_preview->clear();
    const SheetFile::Rows& rows = m_read.rows;
    int columns = 0;
    // Looks at the header and the eight rows after it. The widest of them sets the column count,
    // up to kMostColumns: widths of 3 and 5 give 5 columns, a width of 300 gives 256. Columns used
    // only further down get no drop-down and so are not imported.
    for (qsizetype r = 0; r < rows.size() && r <= kPreviewRows; ++r)
        columns = std::max(columns, std::min(rows[r].width(), kMostColumns));
    m_preview->setColumnCount(columns);
    // A sheet of 20 rows shows 9 of them, the header and 8 more. The table has one row above these
    // for the field choices, 10 in all.
    const int shown = int(std::min<qsizetype>(rows.size(), kPreviewRows + 1));
    m_preview->setRowCount(shown + 1);
    // value(0) yields a default row when there are none, so an empty sheet or a failed read needs
    // no separate branch.
    const BuyerSheet::Mapping guessed = BuyerSheet::guessMapping(rows.value(0).texts());
    QStringList vertical{QStringLiteral("导入为")};
    for (int r = 0; r < shown; ++r)
        vertical << QString::number(rows[r].number());
    m_preview->setVerticalHeaderLabels(vertical);
    for (int c = 0; c < columns; ++c) {
        auto* choice = new QComboBox(m_preview);
        choice->addItem(kNotImported);
        for (BuyerSheet::Field f : BuyerSheet::fields())
            choice->addItem(BuyerSheet::header(f), int(f));
        const std::optional<BuyerSheet::Field> field = guessed.value(c);
        // The guess is set before the signal is connected, so filling the table does not run
        // showMappingState() once per column; it runs once at the end.
        choice->setCurrentIndex(field ? choice->findData(int(*field)) : 0);
        connect(choice, &QComboBox::currentIndexChanged, this, &BuyerImportDialog::showMappingState);
        m_preview->setCellWidget(0, c, choice);
        m_fields << choice;
    }
    for (int r = 0; r < shown; ++r) {
        // Sheet row r goes to table row r + 1, below the choices. Cells beyond the offered columns
        // are left out.
        rows[r].forEachCell([&](int column, QStringView text) {
            if (column < columns)
                m_preview->setItem(r + 1, column, new QTableWidgetItem(text.toString()));
        });
    }
    showMappingState();
}

void BuyerImportDialog::showMappingState()
{
    m_summary->setText(BuyerSheet::mapsWangWang(mapping())
                           ? QStringLiteral("共%1行有内容（含表头）").arg(m_read.rows.size())
                           : QStringLiteral("请为“旺旺名”选择一列"));
}

BuyerSheet::Mapping BuyerImportDialog::mapping() const
{
    BuyerSheet::Mapping m;
    for (const QComboBox* choice : m_fields) {
        // The "（不导入）" entry was added without data, so an invalid QVariant means that the column
        // is not imported.
        const QVariant field = choice->currentData();
        m << (field.isValid() ? std::optional<BuyerSheet::Field>(BuyerSheet::Field(field.toInt())) : std::nullopt);
    }
    return m;
}

void BuyerImportDialog::chooseField(int column, std::optional<BuyerSheet::Field> field)
{
    // value() gives a null pointer for a column outside the preview, and the call then does
    // nothing. Index 0 is "（不导入）".
    QComboBox* choice = m_fields.value(column);
    if (choice)
        choice->setCurrentIndex(field ? choice->findData(int(*field)) : 0);
}

std::optional<BuyerImport::Outcome> BuyerImportDialog::start()
{
    // start() is public and can be called without the button, so it checks for itself that a good
    // sheet with rows is at hand.
    if (reading() || !m_read.ok() || m_read.rows.isEmpty())
        return std::nullopt;
    const BuyerSheet::Mapping chosen = mapping();
    if (!BuyerSheet::mapsWangWang(chosen)) {
        prompt(QStringLiteral("请为“旺旺名”选择一列"));
        return std::nullopt;
    }
    // All rows are checked and converted before the database is opened; the pool is compared as it
    // stands at this moment.
    const BuyerSheet::Prepared prepared =
        BuyerSheet::prepare(m_read.rows, chosen, m_pool, m_accounts, m_owner->currentData().toInt());
    CShuJuKu db;
    if (!db.IsOpen())
        return std::nullopt;
    auto progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导入…"), QStringLiteral("取消"), 0,
                                                      int(prepared.buyers.size()), this);
    progress->setWindowTitle(QStringLiteral("导入表格"));
    progress->setObjectName(QStringLiteral("importProgress"));
    // QProgressDialog normally waits a few seconds before it appears; zero makes it show at once.
    progress->setMinimumDuration(0);
    // Keeps clicks from reaching this dialog while the window is open, although the callback below
    // processes events.
    progress->setWindowModality(Qt::WindowModal);
    progress->setValue(0);
    // Between batches the window is drawn again and a click on "取消" is heard; the batch
    // that runs is finished first.
    const BuyerImport::Outcome outcome =
        BuyerImport::store(db.connection(), prepared, [&](qsizetype done, qsizetype total) {
            progress->setValue(int(done));
            progress->setLabelText(QStringLiteral("正在导入… %1 / %2").arg(done).arg(total));
            QCoreApplication::processEvents();
            return !progress->wasCanceled();
        });
    // Closed and gone before the summary opens, so that no unpainted frame of it stays
    // over the summary.
    progress->close();
    progress.reset();
    prompt(BuyerImport::report(outcome));
    return outcome;
}
