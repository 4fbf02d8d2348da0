#pragma once

#include <QHash>
#include <QString>

// A cell of a written workbook's first sheet, as its XML holds it.
struct WorkbookCell {
    bool number = false; // a number cell (no type, or "n"), else a text
    QString value;       // the number as written, or the text with its escapes as written
    bool dated = false;  // its style shows the number as a date
};

// The cells of the first sheet of an .xlsx file by reference ("B2"); empty when the file
// could not be read.
QHash<QString, WorkbookCell> workbookCells(const QString& path);

// The number a spreadsheet keeps for a day: days since 30 December 1899.
qint64 workbookDay(int year, int month, int day);
