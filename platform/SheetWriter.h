#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Writes a table for a spreadsheet program: an .xlsx workbook of one sheet or, for any other
// name, comma-separated values in UTF-8 behind a byte order mark with CR LF line ends. A
// cell is a text, a number (integer or floating) or a date. A workbook keeps numbers and
// dates as such, so that a spreadsheet sums and sorts them, and every text as a text (phone
// numbers and leading zeros stay as they are); in CSV every cell is its text, a date as
// 2018-11-09. The file, new or replacing another, gets the permissions any document of the
// user gets.
namespace SheetWriter {

using Row = QVariantList;

bool isXlsx(const QString& path);

// Writes the whole file or nothing: a failed write leaves whatever was at path before.
// Answers why it failed, or nothing when the file is written.
std::optional<QString> save(const QString& path, const QStringList& header, const QList<Row>& rows,
                            const QString& sheetName = QStringLiteral("Sheet1"));

// A text as one CSV field: behind a single quote when a spreadsheet would take it for a
// formula (see FormulaGuard); in double quotes, its own quotes doubled, when it holds a
// quote, a comma or a line break; as it is otherwise.
QString csvField(const QString& text);

// Appends the fields as one CSV line in UTF-8, ended by CR LF.
void appendCsvLine(QByteArray& out, const QStringList& fields);

// A text as a workbook cell holds it: characters XML cannot carry as they are (NUL and the
// other control characters but tab and line feed, U+FFFE, U+FFFF) written as _xHHHH_, and the underscore
// of a text that already reads as such an escape written as _x005F_, so that every text
// reads back as it was.
QString xlsxText(const QString& text);

} // namespace SheetWriter
