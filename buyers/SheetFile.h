#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a spreadsheet as rows of cell texts, the first row first: a .csv file (UTF-8 with
// or without BOM, else GB18030; comma or tab; standard quoting, line breaks inside quotes)
// or an .xlsx workbook (shared and inline strings, numbers written out whole, empty cells
// kept as empty texts, any one sheet).
namespace SheetFile {

using Rows = QList<QStringList>;

struct Read {
    Rows rows;
    QStringList sheets; // an .xlsx workbook's sheet names, in order; empty for a .csv file
    QString error;      // what went wrong; rows are then empty
    bool ok() const { return error.isEmpty(); }
};

// The file's rows; from an .xlsx file, those of the sheet named (the first when none is).
// The kind is taken from the name's suffix.
Read read(const QString& path, const QString& sheet = {});

// The text of a CSV file's bytes: UTF-8 (with or without BOM) when they are valid UTF-8,
// else GB18030.
QString decodeCsv(const QByteArray& bytes);
// The rows of a CSV text, split at commas, or at tabs when the first line has more tabs
// than commas.
Rows parseCsv(const QString& text);

// How a number cell reads: whole numbers in full ("13800000005", never "1.38e+10"),
// others as short as they stay exact.
QString numberText(const QString& stored);

} // namespace SheetFile
