#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Writes a table for a spreadsheet program: an .xlsx workbook of one sheet (every cell a
// text, so that phone numbers and leading zeros stay as they are) or, for any other name,
// comma-separated values in UTF-8 behind a byte order mark with CR LF line ends.
namespace SheetWriter {

bool isXlsx(const QString& path);

// Writes the whole file or nothing: a failed write leaves whatever was at path before.
// Answers why it failed, or nothing when the file is written.
std::optional<QString> save(const QString& path, const QStringList& header, const QList<QStringList>& rows,
                            const QString& sheetName = QStringLiteral("Sheet1"));

// A text as one CSV field: in double quotes, its own quotes doubled, when it holds a quote,
// a comma or a line break; as it is otherwise.
QString csvField(const QString& text);

// Appends the fields as one CSV line in UTF-8, ended by CR LF.
void appendCsvLine(QByteArray& out, const QStringList& fields);

} // namespace SheetWriter
