#pragma once

#include "buyers/SheetFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Workbooks and CSV files written by the tests, as hostile or odd as each case needs.
namespace SheetWorkbook {

// Writes an .xlsx archive with the parts given; the content types, the package's and the
// workbook's relationships and a workbook of one sheet "Sheet1" (xl/worksheets/sheet1.xml)
// are added unless given.
void write(const QString& path, QMap<QString, QByteArray> parts);
// A worksheet part around the rows' XML ("<row r=\"1\">…</row>").
QByteArray worksheet(const QByteArray& rows);
// A shared-strings part of these items' XML ("<si><t>a</t></si>").
QByteArray sharedStrings(const QList<QByteArray>& items);
void writeFile(const QString& path, const QByteArray& bytes);

// The rows' texts, every column up to each row's last, for comparing whole sheets.
QList<QStringList> texts(const SheetFile::Rows& rows);
QList<int> numbers(const SheetFile::Rows& rows);

} // namespace SheetWorkbook
