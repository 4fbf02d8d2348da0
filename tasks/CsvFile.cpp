#include "tasks/CsvFile.h"

#include "platform/SheetWriter.h"
#include <QAbstractItemModel>
#include <QSaveFile>

namespace CsvFile {

namespace {

// Rows are gathered into pieces of about this size before they are written, so that a list
// of a million rows neither writes per field nor builds the whole file in memory.
constexpr qsizetype kPieceBytes = 1 << 20;

} // namespace

void write(QIODevice& out, const QAbstractItemModel& model)
{
    const int columns = model.columnCount();
    QByteArray piece("\xEF\xBB\xBF");
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    SheetWriter::appendCsvLine(piece, fields);
    for (int row = 0; row < model.rowCount(); ++row) {
        fields.clear();
        for (int c = 0; c < columns; ++c)
            fields << model.index(row, c).data().toString();
        SheetWriter::appendCsvLine(piece, fields);
        if (piece.size() >= kPieceBytes) {
            out.write(piece);
            piece.clear();
        }
    }
    out.write(piece);
}

QStringList headerOf(const QAbstractItemModel& model)
{
    QStringList fields;
    for (int c = 0; c < model.columnCount(); ++c)
        fields << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return fields;
}

QList<SheetWriter::Row> rowsOf(const QAbstractItemModel& model)
{
    QList<SheetWriter::Row> rows;
    rows.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        SheetWriter::Row values;
        for (int c = 0; c < model.columnCount(); ++c)
            values << model.index(row, c).data(Qt::EditRole);
        rows << values;
    }
    return rows;
}

std::optional<QString> save(const QString& path, const QAbstractItemModel& model)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    write(file, model);
    // A write that failed on the way makes the commit fail and drop the partial file.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace CsvFile
