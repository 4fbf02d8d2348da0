/*
 * Turns the bytes of a CSV file into text, and that text into rows, reporting failure as a message
 * instead of partial data. decode settles the encoding from the byte order mark, or from a count
 * of good and bad UTF-8 sequences, and falls back to GB18030. parse takes the decoded text, picks
 * the separator from the first line, then walks the characters once with a small quote state. Each
 * finished row is squeezed and charged to the budget before it is kept. An error anywhere leaves
 * the text or the rows empty.
 */
#include "buyers/CsvSheet.h"

#include "platform/FormulaGuard.h"

#include <QStringDecoder>
#include <iconv.h>
#include <variant>

namespace CsvSheet {

namespace {

qsizetype lineAt(const QByteArray& bytes, qsizetype offset)
{
    return QByteArrayView(bytes).first(offset).count('\n') + 1;
}

struct Utf8Scan {
    qsizetype sequences = 0; // well-formed characters of two bytes or more
    qsizetype invalid = 0;   // bytes that start no well-formed character
    qsizetype firstInvalid = -1;
};

// Well-formed UTF-8 as the standard has it: no overlong forms, no surrogates, nothing past U+10FFFF.
Utf8Scan scanUtf8(const QByteArray& bytes)
{
    Utf8Scan scan;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Some lead bytes narrow the range of the second byte: E0 needs at least A0 and F0 at least 90
    // (no overlong forms), ED at most 9F (no surrogates), F4 at most 8F (nothing past U+10FFFF).
    // The bounds check makes a character cut off by the end of the bytes invalid.
    const auto continuation = [&](qsizetype at, uchar low = 0x80, uchar high = 0xBF) {
        return at < n && b[at] >= low && b[at] <= high;
    };
    for (qsizetype i = 0; i < n;) {
        const uchar c = b[i];
        qsizetype length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = continuation(i + 1) ? 2 : 0;
        else if (c >= 0xE0 && c <= 0xEF)
            length =
                continuation(i + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) && continuation(i + 2) ? 3 : 0;
        else if (c >= 0xF0 && c <= 0xF4)
            length = continuation(i + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) && continuation(i + 2) &&
                             continuation(i + 3)
                         ? 4
                         : 0;
        // Only one byte is skipped after a failure, so a good character right behind a bad byte is
        // still recognised.
        if (length == 0) {
            if (scan.firstInvalid < 0)
                scan.firstInvalid = i;
            ++scan.invalid;
            ++i;
            continue;
        }
        if (length > 1)
            ++scan.sequences;
        i += length;
    }
    return scan;
}

// The text of GB18030 bytes, or where the first byte that is no GB18030 stands.
std::variant<QString, qsizetype> fromGb18030(const QByteArray& bytes)
{
    // The byte order is named in the target encoding, so iconv writes no byte order mark into the
    // text.
    iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    if (cd == iconv_t(-1))
        return qsizetype(0);
    // Twice the input is enough: one byte becomes at most one UTF-16 unit, and a four-byte
    // character at most two units.
    QByteArray out(bytes.size() * 2 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    // iconv moves the input pointer past what it converted, so on failure it stands at the first
    // byte sequence it could not take. A character cut off at the end also fails here.
    if (done == size_t(-1) || inLeft > 0)
        return qsizetype(in - bytes.constData());
    out.truncate(out.size() - qsizetype(outLeft));
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

Decoded strictly(QStringDecoder::Encoding encoding, const QByteArray& bytes, qsizetype skip)
{
    // Stateless makes an incomplete character at the end an error; otherwise the decoder would
    // hold it back waiting for more bytes.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    Decoded decoded{decoder.decode(QByteArrayView(bytes).sliced(skip)), {}};
    // The error state is known only after the conversion to QString above has run. The line comes
    // from the newlines before the first replacement character, and is 1 if none is found.
    if (decoder.hasError()) {
        const qsizetype bad = decoded.text.indexOf(QChar::ReplacementCharacter);
        decoded.error = QStringLiteral("文件第%1行含有无效的文字编码，未导入")
                            .arg(decoded.text.first(std::max<qsizetype>(bad, 0)).count(u'\n') + 1);
        decoded.text.clear();
    }
    return decoded;
}

} // namespace

Decoded decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return strictly(QStringDecoder::Utf8, bytes, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return strictly(QStringDecoder::Utf16LE, bytes, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return strictly(QStringDecoder::Utf16BE, bytes, 2);
    // The GB18030 bytes D6 D0 CE C4 give 0 sequences and 4 invalid bytes, so they go on to
    // GB18030. A UTF-8 file with 500 Chinese characters and one stray byte is refused with the
    // line of that byte.
    const Utf8Scan scan = scanUtf8(bytes);
    if (scan.invalid == 0)
        return {QString::fromUtf8(bytes), {}};
    // GB18030 text holds a well-formed UTF-8 character here and there by chance, far fewer
    // than the bytes that are not; UTF-8 text with a stray byte holds far more.
    if (scan.sequences >= scan.invalid)
        return {{},
                QStringLiteral("文件第%1行不是有效的UTF-8文字（其余各行是UTF-8），未导入")
                    .arg(lineAt(bytes, scan.firstInvalid))};
    std::variant<QString, qsizetype> gb = fromGb18030(bytes);
    if (QString* text = std::get_if<QString>(&gb))
        return {std::move(*text), {}};
    return {
        {},
        QStringLiteral("文件第%1行既不是UTF-8也不是GB18030文字，未导入").arg(lineAt(bytes, std::get<qsizetype>(gb)))};
}

Parsed parse(const QString& text, SheetFile::Budget budget)
{
    const qsizetype n = text.size();
    // The separator: whichever of tab and comma the first line has more of, outside quotes.
    int tabs = 0;
    int commas = 0;
    {
        bool quoted = false;
        bool fieldStart = true;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (quoted) {
                if (c == u'"')
                    quoted = i + 1 < n && text[i + 1] == u'"' ? (++i, true) : false;
                continue;
            }
            if (c == u'\n' || c == u'\r')
                break;
            if (c == u'"' && fieldStart) {
                quoted = true;
                fieldStart = false;
            } else if (c == u'\t' || c == u',') {
                ++(c == u'\t' ? tabs : commas);
                fieldStart = true;
            } else {
                fieldStart = false;
            }
        }
    }
    // A tie goes to the comma, which also covers a first line with no separator at all. With
    // "a,b", tab, "c", tab, "d" there are two tabs to one comma, so the tab wins and "a,b" is one
    // field.
    const QChar separator = tabs > commas ? u'\t' : u',';

    Parsed parsed;
    int number = 1;          // of the row
    qsizetype line = 1;      // of the text, for messages
    qsizetype quoteLine = 0; // where the open quote stands
    SheetFile::Row row(number);
    QString cell;
    int column = 0;
    bool inQuotes = false;
    bool fieldStart = true;
    bool quoteClosed = false; // the field's closing quote was the last character
    // Finishes a field and returns false once an error stops the file. Only a cell with text can
    // break the row or column limit, so trailing separators and blank rows beyond it do no harm. A
    // bad character refuses just its row, and reading goes on.
    const auto endCell = [&] {
        if (!cell.isEmpty() && number > SheetFile::kMaxRows)
            parsed.error = QStringLiteral("表格超过%1行的上限").arg(SheetFile::kMaxRows);
        else if (!cell.isEmpty() && column >= SheetFile::kMaxColumns)
            parsed.error = QStringLiteral("第%1行超过%2列的上限").arg(line).arg(SheetFile::kMaxColumns);
        if (!parsed.error.isEmpty())
            return false;
        if (const std::optional<QString> problem = SheetFile::cellProblem(cell, column))
            row.refuse(*problem);
        row.append(column++, FormulaGuard::unguarded(cell)); // as exported: see SheetWriter
        cell.clear();
        fieldStart = true;
        quoteClosed = false;
        return true;
    };
    // A blank row is dropped but still uses up its number, so later rows keep their place in the
    // sheet. Squeezing comes before the budget, because heldBytes counts capacity.
    const auto endRow = [&] {
        if (!row.isEmpty() || !row.problem().isEmpty()) {
            row.squeeze();
            if (!budget.take(row.heldBytes())) {
                parsed.error = budget.refusal();
                return false;
            }
            parsed.rows << std::move(row);
        }
        row = SheetFile::Row(++number);
        column = 0;
        return true;
    };
    for (qsizetype i = 0; i < n && parsed.error.isEmpty(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // A doubled quote must be tested before a closing one: "a""b" yields a"b, while
            // testing the single quote first would close the field after a.
            if (c == u'"' && i + 1 < n && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
                quoteClosed = true;
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
        } else if (c == u'"' && fieldStart) {
            inQuotes = true;
            fieldStart = false;
            quoteLine = line;
        } else if (c == separator) {
            endCell();
        } else if (quoteClosed && c != u'\r' && c != u'\n') {
            // Text after a closing quote ("a"b) is no field of any spreadsheet program's
            // writing: a quote meant as a character, whose field cannot be told apart.
            parsed.error = QStringLiteral("第%1行的引号结束后还有文字（引号内的引号要写两次），未导入").arg(line);
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line end; without the skip, the LF would end a second, blank row and
            // shift the numbers.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (endCell() && endRow())
                ++line;
        } else {
            cell += c;
            fieldStart = false;
        }
    }
    // Ends a last row that has no line end. After a final newline, column is 0 and fieldStart is
    // true, so no extra row appears; a lone "" counts as a begun field.
    if (parsed.error.isEmpty() && inQuotes)
        parsed.error = QStringLiteral("第%1行的引号没有结束（引号内的引号要写两次），未导入").arg(quoteLine);
    else if (parsed.error.isEmpty() && (column > 0 || !fieldStart))
        endCell() && endRow();
    // Rows read before the error are dropped too, so a caller never gets half a file.
    if (!parsed.error.isEmpty())
        parsed.rows.clear();
    return parsed;
}

} // namespace CsvSheet
