#include "platform/SheetWriter.h"

#include "platform/FormulaGuard.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace SheetWriter {

namespace {

// Wide enough for a date as the format below shows it; narrower, a spreadsheet shows ####.
constexpr double kDateColumnWidth = 14;
const char* const kDateFormat = "yyyy\"年\"m\"月\"d\"日\"";

std::optional<QString> saveCsv(const QString& path, const QStringList& header, const QList<Row>& rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QByteArray piece("\xEF\xBB\xBF");
    appendCsvLine(piece, header);
    QStringList texts;
    for (const Row& row : rows) {
        texts.clear();
        for (const QVariant& cell : row)
            texts << cell.toString();
        appendCsvLine(piece, texts);
        if (piece.size() >= (1 << 20)) {
            file.write(piece);
            piece.clear();
        }
    }
    file.write(piece);
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// A date a workbook can hold: its day numbers start with 1900.
std::optional<lxw_datetime> workbookDate(const QVariant& cell)
{
    if (cell.typeId() != QMetaType::QDate)
        return std::nullopt;
    const QDate date = cell.toDate();
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return std::nullopt;
    return lxw_datetime{date.year(), date.month(), date.day(), 0, 0, 0};
}

bool isNumber(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// One sheet being written: every cell goes out as the kind of value it is.
class XlsxSheet {
public:
    XlsxSheet(lxw_workbook* workbook, lxw_worksheet* sheet)
        : m_sheet(sheet)
        , m_dateFormat(workbook_add_format(workbook))
    {
        format_set_num_format(m_dateFormat, kDateFormat);
    }

    // Before the first row is written, as a sheet written row by row requires.
    void widenDateColumns(const QList<Row>& rows)
    {
        QList<bool> dated;
        for (const Row& row : rows) {
            dated.resize(std::max(dated.size(), row.size()));
            for (qsizetype c = 0; c < row.size(); ++c)
                dated[c] = dated[c] || row[c].typeId() == QMetaType::QDate;
        }
        for (qsizetype c = 0; c < dated.size(); ++c) {
            if (dated[c])
                worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), kDateColumnWidth, nullptr);
        }
    }

    void writeRow(lxw_row_t r, const Row& cells)
    {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QVariant& cell = cells[c];
            const lxw_col_t column = lxw_col_t(c);
            if (isNumber(cell)) {
                worksheet_write_number(m_sheet, r, column, cell.toDouble(), nullptr);
            } else if (std::optional<lxw_datetime> date = workbookDate(cell)) {
                worksheet_write_datetime(m_sheet, r, column, &*date, m_dateFormat);
            } else if (const QString text = cell.toString(); !text.isEmpty()) {
                const QByteArray bytes = xlsxText(text).toUtf8();
                worksheet_write_string(m_sheet, r, column, bytes.constData(), nullptr);
            }
        }
    }

private:
    lxw_worksheet* m_sheet;
    lxw_format* m_dateFormat;
};

Row headerCells(const QStringList& header)
{
    Row cells;
    for (const QString& title : header)
        cells << title;
    return cells;
}

// Gives the written file the permissions the file it replaces had, as a saved CSV file does.
void keepPermissions(const QString& written, const QString& replaced)
{
    if (QFileInfo::exists(replaced))
        QFile::setPermissions(written, QFile::permissions(replaced));
}

std::optional<QString> saveXlsx(const QString& path, const QStringList& header, const QList<Row>& rows,
                                const QString& sheetName)
{
    // Written in a folder of its own beside the target and moved over it once complete. The
    // workbook library creates the file, so a new file gets the permissions the user's
    // umask leaves, as any document does.
    QTemporaryDir folder(QFileInfo(path).absolutePath() + QStringLiteral("/.quorvane-XXXXXX"));
    if (!folder.isValid())
        return folder.errorString();
    const QString partPath = folder.filePath(QStringLiteral("sheet.xlsx"));
    const QByteArray name = QFile::encodeName(partPath);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    if (!workbook)
        return QStringLiteral("无法创建表格文件");
    const QByteArray sheetText = sheetName.toUtf8();
    XlsxSheet sheet(workbook, workbook_add_worksheet(workbook, sheetText.constData()));
    sheet.widenDateColumns(rows);
    sheet.writeRow(0, headerCells(header));
    for (qsizetype r = 0; r < rows.size(); ++r)
        sheet.writeRow(lxw_row_t(r + 1), rows[r]);
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    keepPermissions(partPath, path);
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        return QStringLiteral("无法写入 %1").arg(path);
    return std::nullopt;
}

// A character that XML carries as it is; a carriage return would be read as a line feed.
bool isXmlCharacter(char16_t c)
{
    return c == u'\t' || c == u'\n' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

QString escape(char16_t c)
{
    return QStringLiteral("_x") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper() + u'_';
}

// The text at i reads as an escape: _x, four hexadecimal digits, _.
bool readsAsEscape(const QString& text, qsizetype i)
{
    if (i + 6 >= text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    static const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    return std::all_of(text.begin() + i + 2, text.begin() + i + 6, [](QChar c) { return hexDigits.contains(c); });
}

} // namespace

bool isXlsx(const QString& path)
{
    // Only the last suffix counts: "a.XLSX" is a workbook, "a.xlsx.csv" is not.
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

QString csvField(const QString& field)
{
    const QString text = FormulaGuard::guarded(field);
    const bool quoted = text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r');
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Adds to out without clearing it, which lets saveCsv gather many rows in one buffer.
void appendCsvLine(QByteArray& out, const QStringList& fields)
{
    QStringList escaped;
    escaped.reserve(fields.size());
    for (const QString& text : fields)
        escaped << csvField(text);
    out += escaped.join(u',').toUtf8();
    out += "\r\n";
}

QString xlsxText(const QString& text)
{
    QString written;
    written.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isXmlCharacter(c) || readsAsEscape(text, i))
            written += escape(c);
        else
            written += QChar(c);
    }
    return written;
}

std::optional<QString> save(const QString& path, const QStringList& header, const QList<Row>& rows,
                            const QString& sheetName)
{
    return isXlsx(path) ? saveXlsx(path, header, rows, sheetName) : saveCsv(path, header, rows);
}

} // namespace SheetWriter
