#pragma once

#include "platform/SheetWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QAbstractItemModel;
class QIODevice;

// A list saved as comma-separated values that spreadsheet programs open as they should:
// UTF-8 behind a byte order mark (without it they take Chinese for the local code page),
// the column titles first, then each row as the list shows it, lines ended by CR LF.
namespace CsvFile {

void write(QIODevice& out, const QAbstractItemModel& model);

// The column titles, and the rows' values (Qt::EditRole: numbers and dates as such), for a
// workbook.
QStringList headerOf(const QAbstractItemModel& model);
QList<SheetWriter::Row> rowsOf(const QAbstractItemModel& model);

// Writes the whole file or nothing: a failed write leaves whatever was at path before.
// Answers why it failed, or nothing when the file is written.
std::optional<QString> save(const QString& path, const QAbstractItemModel& model);

} // namespace CsvFile
