#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads a spreadsheet as rows of cell texts: a .csv file (UTF-8 with or without BOM, UTF-16
// with BOM, or GB18030; comma or tab; quoting as RFC 4180 has it) or an .xlsx workbook
// (shared and inline strings, numbers written out digit for digit, any one sheet).
// A hostile file cannot make the reader hold more than the limits below: it holds the
// cells the file has, never the rows or columns it skips, and refuses a file beyond a
// limit with a message naming the limit.
namespace SheetFile {

// The largest sheet a spreadsheet program makes.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
// The largest file read, and the largest part of a workbook unpacked: 100,000 buyers with
// long addresses and remarks make an 85 MB CSV file, or a workbook of 34 MB whose sheet
// unpacks to 143 MB.
inline constexpr qint64 kMaxFileBytes = 128 * 1024 * 1024;
inline constexpr qint64 kMaxPartBytes = 256 * 1024 * 1024;
// The longest piece of a workbook part that the XML reader keeps whole until it ends (a
// tag, the blanks between two tags); texts it hands on in pieces, counted as they come.
inline constexpr qint64 kMaxPieceBytes = 4 * 1024 * 1024;
// What the cells read may take in memory, texts and bookkeeping together: a multiple of
// the file's size, within a floor and a ceiling. A small file, whatever it unpacks to, then
// costs little, and a large honest one holds all its rows: those 100,000 buyers take about
// 92 MB read, and 175 MB from a workbook that keeps every text among its shared strings
// (30 MB, as spreadsheet programs save them), whose rows copy them.
inline constexpr qint64 kMinHeldBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxHeldBytes = 512 * 1024 * 1024;
inline constexpr qint64 kHeldPerFileByte = 8;
qint64 heldLimit(qint64 fileBytes);

// One row of a sheet: its number in the file (the first row is 1) and the cells it has,
// by column from 0. A column the row leaves out, or an empty cell, reads as an empty text.
// The texts are kept in one string, so a cell costs little more than its characters.
class Row {
public:
    Row() = default;
    explicit Row(int number)
        : m_number(number)
    {
    }
    // A row of consecutive cells from column 0.
    Row(int number, const QStringList& texts);

    int number() const { return m_number; }
    // Adds a cell right of every cell held; an empty text is not held.
    void append(int column, QStringView text);
    QString value(int column) const;
    // One past the last column held.
    int width() const { return m_cells.isEmpty() ? 0 : m_cells.last().column + 1; }
    bool isEmpty() const { return m_cells.isEmpty(); }
    // Every column up to the last one held.
    QStringList texts() const;
    // Calls visit(column, text) for each cell held, left to right.
    template <typename Visit>
    void forEachCell(Visit visit) const
    {
        qint32 begin = 0;
        for (const Cell& cell : m_cells) {
            visit(int(cell.column), QStringView(m_text).sliced(begin, cell.end - begin));
            begin = cell.end;
        }
    }
    // Why the row cannot be imported (a cell the file spoils); empty when it can.
    const QString& problem() const { return m_problem; }
    // Keeps the first problem found.
    void refuse(const QString& why);
    // What the row takes in memory, about.
    qint64 heldBytes() const;
    void squeeze();

private:
    struct Cell {
        qint32 column;
        qint32 end; // where the cell's text ends in m_text
    };
    int m_number = 0;
    QString m_text;
    QList<Cell> m_cells;
    QString m_problem;
};

// The rows that have a cell, in file order.
using Rows = QList<Row>;

struct Read {
    Rows rows;
    QStringList sheets; // an .xlsx workbook's sheet names, in order; empty for a .csv file
    QString error;      // what went wrong; rows are then empty
    bool ok() const { return error.isEmpty(); }
};

// The file's rows; from an .xlsx file, those of the sheet named (the first when none is).
// The kind is taken from the name's suffix.
Read read(const QString& path, const QString& sheet = {});

// Why a cell's text cannot be stored (a NUL character, half of a surrogate pair), naming
// the column (from 0); nothing when it can.
std::optional<QString> cellProblem(QStringView text, int column);

// What one reading of a file holds so far, against heldLimit().
class Budget {
public:
    explicit Budget(qint64 fileBytes)
        : m_limit(heldLimit(fileBytes))
    {
    }
    // Counts bytes held; false once the total is past the limit.
    bool take(qint64 bytes)
    {
        m_held += bytes;
        return m_held <= m_limit;
    }
    // Whether bytes more would still be within it.
    bool room(qint64 bytes) const { return m_held + bytes <= m_limit; }
    QString refusal() const;

private:
    qint64 m_limit;
    qint64 m_held = 0;
};

} // namespace SheetFile
