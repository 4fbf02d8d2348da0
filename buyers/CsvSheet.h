#pragma once

#include "buyers/SheetFile.h"

#include <QByteArray>
#include <QString>

// A CSV file's bytes as text and its text as rows.
namespace CsvSheet {

struct Decoded {
    QString text;
    QString error; // names the first line that is no text of the encoding taken
};

// The encoding is decided per file, by evidence: a byte order mark (UTF-8, UTF-16), else
// UTF-8 when the bytes are UTF-8, else GB18030 when they are GB18030 throughout and do not
// read as UTF-8 with a few bad bytes. Nothing is ever decoded with replacement characters.
Decoded decode(const QByteArray& bytes);

struct Parsed {
    SheetFile::Rows rows;
    // Names the line of a quote that never closes or has text after it, or the limit passed.
    QString error;
};

// Splits at commas, or at tabs when the first line has more tabs than commas. A quote
// opens a quoted field only at the start of a field (elsewhere it is a character of the
// field), "" inside quotes is one quote, and the closing quote ends the field. The rows
// are counted against the budget.
Parsed parse(const QString& text, SheetFile::Budget budget);

} // namespace CsvSheet
