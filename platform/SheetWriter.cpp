/*
 * Saves a header and rows as a workbook or as comma-separated text, chosen by the path's suffix.
 * Both ways write to a temporary file first and put it in place at the end, so a failure while
 * writing leaves the existing target alone. The result is an error text, or an empty optional on
 * success.
 */
#include "platform/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace SheetWriter {

namespace {

std::optional<QString> saveCsv(const QString& path, const QStringList& header, const QList<QStringList>& rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8.
    QByteArray piece("\xEF\xBB\xBF");
    appendCsvLine(piece, header);
    for (const QStringList& row : rows) {
        appendCsvLine(piece, row);
        // Handing over about 1 MiB at a time keeps a long export from being held in memory a
        // second time.
        if (piece.size() >= (1 << 20)) {
            file.write(piece);
            piece.clear();
        }
    }
    file.write(piece);
    // Failed writes surface here too, which is why their results are not looked at above.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> saveXlsx(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                                const QString& sheetName)
{
    // Written beside the target and moved over it once complete.
    QTemporaryFile part(QFileInfo(path).absolutePath() + QStringLiteral("/.quorvane-XXXXXX.xlsx"));
    if (!part.open())
        return part.errorString();
    // The name is settled only by open, which fills in the XXXXXX.
    const QString partPath = part.fileName();
    // Closed so that the library can write the file by name; the object still deletes it on an
    // early return.
    part.close();
    const QByteArray name = QFile::encodeName(partPath);
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so rows must be written in ascending
    // order.
    options.constant_memory = LXW_TRUE;
    // Needs a variable of its own: options holds a bare pointer into these bytes, which a
    // temporary would leave dangling.
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    if (!workbook)
        return QStringLiteral("无法创建表格文件");
    const QByteArray sheetText = sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetText.constData());
    const auto writeRow = [&](lxw_row_t r, const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue;
            const QByteArray text = cells[c].toUtf8();
            worksheet_write_string(sheet, r, lxw_col_t(c), text.constData(), nullptr);
        }
    };
    writeRow(0, header);
    // Row 0 holds the header, so rows[0] goes to sheet row 1.
    for (qsizetype r = 0; r < rows.size(); ++r)
        writeRow(lxw_row_t(r + 1), rows[r]);
    // Closing is what assembles the file, and it frees the workbook whether or not it succeeds.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    // QFile::rename refuses to overwrite, so an existing target has to go first.
    QFile::remove(path);
    if (!QFile::rename(partPath, path))
        return QStringLiteral("无法写入 %1").arg(path);
    // The file has moved to path, leaving nothing under the temporary name to delete.
    part.setAutoRemove(false);
    return std::nullopt;
}

} // namespace

bool isXlsx(const QString& path)
{
    // Only the last suffix counts: "a.XLSX" is a workbook, "a.xlsx.csv" is not.
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

QString csvField(const QString& text)
{
    const bool quoted = text.contains(u'"') || text.contains(u',') || text.contains(u'\n') || text.contains(u'\r');
    if (!quoted)
        return text;
    QString doubled = text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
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

std::optional<QString> save(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                            const QString& sheetName)
{
    // The sheet name has no use in the text format and is dropped there.
    return isXlsx(path) ? saveXlsx(path, header, rows, sheetName) : saveCsv(path, header, rows);
}

} // namespace SheetWriter
