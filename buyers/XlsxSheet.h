#pragma once

#include "buyers/SheetFile.h"

// An .xlsx workbook's sheet as rows. Each part is unpacked as it is parsed, never whole and
// never past kMaxPartBytes; a part with a document type declaration (which could define
// entities that expand without end) is refused, as no workbook has one.
namespace XlsxSheet {

// The cells read are counted against the budget, as are the shared strings.
SheetFile::Read read(const QString& path, const QString& sheet, SheetFile::Budget budget);

// How a number cell reads: its digits as the file has them, written out without an
// exponent ("1.3800000005E10" → "13800000005", "12345678901234567" whole), never through
// a floating-point value; trailing zeros of a fraction go ("40.0" → "40").
QString numberText(const QString& stored);

} // namespace XlsxSheet
