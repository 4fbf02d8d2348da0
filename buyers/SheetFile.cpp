/*
 * Reads a spreadsheet file into rows and keeps the memory they take within a limit tied to the
 * file's size. read turns away missing, irregular and oversized files, then hands .xlsx files to
 * XlsxSheet and treats everything else as CSV, decoding first and parsing second. A Row packs its
 * cell texts into one string with end offsets, and heldBytes estimates its cost for the Budget.
 */
#include "buyers/SheetFile.h"

#include "buyers/CsvSheet.h"
#include "buyers/XlsxSheet.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace SheetFile {

Row::Row(int number, const QStringList& texts)
    : m_number(number)
{
    for (int c = 0; c < texts.size(); ++c)
        append(c, texts[c]);
}

// Columns must be appended in rising order, since value searches them by halving. Empty cells are
// not stored: "ab" in column 0 and "cd" in column 2 give the text "abcd" with ends 2 and 4.
void Row::append(int column, QStringView text)
{
    if (text.isEmpty())
        return;
    m_text += text;
    m_cells.append({column, qint32(m_text.size())});
}

QString Row::value(int column) const
{
    const auto at = std::lower_bound(m_cells.cbegin(), m_cells.cend(), column,
                                     [](const Cell& cell, int c) { return cell.column < c; });
    if (at == m_cells.cend() || at->column != column)
        return {};
    // A cell begins where the stored cell before it ends, whatever its column. In the "abcd" row,
    // column 2 runs from 2 to 4, and column 1 has already returned empty.
    const qint32 begin = at == m_cells.cbegin() ? 0 : (at - 1)->end;
    return m_text.mid(begin, at->end - begin);
}

QStringList Row::texts() const
{
    QStringList all;
    all.reserve(width());
    forEachCell([&](int column, QStringView text) {
        // Fills the gaps left by unstored cells, so that list positions equal column numbers.
        while (all.size() < column)
            all << QString();
        all << text.toString();
    });
    return all;
}

void Row::refuse(const QString& why)
{
    // The first reason stays; later ones are ignored.
    if (m_problem.isEmpty())
        m_problem = why;
}

// Measures capacity rather than length, so call squeeze first or spare room is charged as well.
// Texts count two bytes per character.
qint64 Row::heldBytes() const
{
    // The row in the list (which may hold twice what it uses while it grows), and the
    // blocks of its texts, cells and problem with their headers.
    constexpr qint64 kBlock = 32;
    return 2 * qint64(sizeof(Row)) + 3 * kBlock + 2 * (m_text.capacity() + m_problem.size()) +
           qint64(sizeof(Cell)) * m_cells.capacity();
}

void Row::squeeze()
{
    m_text.squeeze();
    m_cells.squeeze();
}

std::optional<QString> cellProblem(QStringView text, int column)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isNull())
            return QStringLiteral("第%1列含有空字符（NUL）").arg(column + 1);
        // A proper surrogate pair is one character and is stepped over whole; a half without its
        // partner falls through to the refusal below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("第%1列含有无效的字符（不成对的代理项）").arg(column + 1);
    }
    return std::nullopt;
}

namespace {

QString tooLargeFile()
{
    return QStringLiteral("文件超过%1 MB的上限，不能导入").arg(kMaxFileBytes / (1024 * 1024));
}

} // namespace

// Small files still get the minimum, and large ones never more than the maximum.
qint64 heldLimit(qint64 fileBytes)
{
    return std::clamp(kHeldPerFileByte * fileBytes, kMinHeldBytes, kMaxHeldBytes);
}

QString Budget::refusal() const
{
    return QStringLiteral("表格内容超过上限：读入的单元格最多占用%1 MB内存（文件大小的%2倍，至少%3 MB，至多%4 MB）")
        .arg(QString::number(m_limit / (1024 * 1024)), QString::number(kHeldPerFileByte),
             QString::number(kMinHeldBytes / (1024 * 1024)), QString::number(kMaxHeldBytes / (1024 * 1024)));
}

Read read(const QString& path, const QString& sheet)
{
    Read result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QStringLiteral("无法打开文件 %1：文件不存在").arg(path);
        return result;
    }
    // A link to a device (/dev/zero, a pipe) has no end to read to.
    if (!info.isFile()) {
        result.error = QStringLiteral("%1 不是普通文件，不能导入").arg(path);
        return result;
    }
    if (info.size() > kMaxFileBytes) {
        result.error = tooLargeFile();
        return result;
    }
    // The suffix is compared in lower case, so "A.XLSX" counts too. The sheet name matters only on
    // this path.
    if (info.suffix().toLower() == QLatin1String("xlsx"))
        return XlsxSheet::read(path, sheet, Budget(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    // The size can change between the look and the read.
    QByteArray bytes = file.read(kMaxFileBytes + 1);
    // One byte more than the limit was asked for, so a file that has grown shows itself without
    // being read whole.
    if (bytes.size() > kMaxFileBytes) {
        result.error = tooLargeFile();
        return result;
    }
    // Taken before the bytes are cleared, as the budget depends on it. Clearing them frees the raw
    // copy before the rows are built.
    const qint64 fileBytes = bytes.size();
    CsvSheet::Decoded decoded = CsvSheet::decode(bytes);
    bytes.clear();
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        return result;
    }
    CsvSheet::Parsed parsed = CsvSheet::parse(decoded.text, Budget(fileBytes));
    result.rows = std::move(parsed.rows);
    result.error = parsed.error;
    if (!result.ok())
        result.rows.clear();
    return result;
}

} // namespace SheetFile
