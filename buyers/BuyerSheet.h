#pragma once

#include "buyers/BuyerFields.h"
#include "buyers/SheetFile.h"
#include "platform/SheetWriter.h"
#include "store/BuyerCodes.h"
#include "store/Records.h"

#include <QList>
#include <QString>
#include <optional>

// Buyers as rows of a spreadsheet: which column holds which field (found by its header,
// the add-buyer dialog's labels and their obvious variants), each row turned into a buyer
// by the rules of "录入" (BuyerEntry), and a buyer written back as a row under the same
// headers, so that an exported sheet imports again unchanged.
namespace BuyerSheet {

using Field = BuyerField;

// Every field, in the order of the dialog and of an exported sheet.
const QList<Field>& fields();
// The dialog's label of the field: "旺旺名", "微信号", "信誉", … "备注信息".
QString header(Field field);
// The field a header names: a label, a variant ("旺旺", "微信", "手机", "地址", "备注", …) or
// the column's name ("WangWang"); spaces, a trailing colon and letter case do not count.
std::optional<Field> fieldOf(const QString& header);

// The field of each column, or none for a column that is not imported.
using Mapping = QList<std::optional<Field>>;
// The fields the header row names; a field that two columns name is taken from the first.
Mapping guessMapping(const QStringList& headerRow);
bool mapsWangWang(const Mapping& mapping);

// One row the import did not store, by its row number in the file (the header is row 1).
struct RowNote {
    int row;
    QString text;
};

// The rows of a sheet turned into buyers.
struct Prepared {
    YuTangList buyers;         // to store, in file order
    QList<int> rowOf;          // the file row of each buyer
    QList<RowNote> duplicates; // refused as "旺旺或者微信已存在"
    QList<RowNote> refused;    // refused for another reason
    QList<RowNote> cuts;       // stored, but a text was cut ("旺旺不要超过字节", …)
};

// Applies "录入" to each row after the header: a row of blanks is skipped, a row the file
// spoils is refused with its problem (a bad cell), a blank WangWang is refused, over-long texts
// are cut and noted, a row whose WangWang or WeChat number is the WangWang of a buyer of
// the pool or of an earlier row is a duplicate; list columns take their entry texts ("2钻",
// "男", an owner by account name) or numbers, and a value no entry has refuses the row.
// A row that names no owner gets ownerOfUnnamed.
Prepared prepare(const SheetFile::Rows& rows, const Mapping& mapping, const YuTangList& pool,
                 const WeiXinList& accounts, qint32 ownerOfUnnamed = BuyerCodes::kNoOwner);

// The header row of an export, and a buyer as its row.
QStringList headerRow();
SheetWriter::Row rowOf(const CYuTang& buyer, const WeiXinList& accounts);

} // namespace BuyerSheet
