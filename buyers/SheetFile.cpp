/*
 * Turns a file into rows of cell texts along one of two paths, chosen by the suffix in read(). An
 * .xlsx file is opened as a zip archive: the workbook lists the sheets, the relationships lead
 * from a sheet to its part, and the shared strings must be loaded before the cells that refer to
 * them by index. Anything else is read whole, decoded to text and split by a small state machine.
 * Failures come back as a message in the result.
 */
#include "buyers/SheetFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <iconv.h>
#include <zip.h>

namespace SheetFile {

namespace {

// Decodes with iconv, stepping over bytes it rejects so that one bad byte does not lose the rest
// of the text. Without a GB18030 converter the bytes are read in the system's local encoding.
QString fromGb18030(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    if (cd == iconv_t(-1))
        return QString::fromLocal8Bit(bytes);
    // Four bytes of room per input byte is ample: an ASCII byte becomes one two-byte UTF-16 unit,
    // and so does the replacement for a rejected byte.
    QByteArray out(bytes.size() * 4 + 4, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        // On failure iconv has already moved the pointers past what it converted, so in stands at
        // the offending byte and the loop can resume just after it. The replacement is written low
        // byte first to match UTF-16LE.
        if (iconv(cd, &in, &inLeft, &to, &outLeft) == size_t(-1)) {
            // A byte that is no GB18030: U+FFFD for it, and on.
            if (outLeft < 2)
                break;
            *to++ = char(0xFD);
            *to++ = char(0xFF);
            outLeft -= 2;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size() / 2);
}

// Reads one archive member whole. An empty result alone does not tell a missing member from an
// empty one, so callers must look at found, which is set only when reading reached the end without
// an error.
QByteArray entry(zip_t* archive, const QString& name, bool* found)
{
    *found = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const QByteArray path = name.toUtf8();
    if (zip_stat(archive, path.constData(), ZIP_FL_ENC_GUESS, &stat) != 0)
        return {};
    zip_file_t* file = zip_fopen(archive, path.constData(), 0);
    if (!file)
        return {};
    QByteArray data;
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
        data.append(buffer, qsizetype(n));
    zip_fclose(file);
    *found = n == 0;
    return data;
}

// Characters XML cannot carry (a carriage return, say) are written "_x000D_".
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Exactly four hex digits between the underscores are taken as one UTF-16 unit, so "a_x000D_b"
    // becomes "a", a carriage return and "b", while "_x12_" stays as it is.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The text of a shared or inline string: its <t> texts, without phonetic runs.
QString stringItem(QXmlStreamReader& xml)
{
    const QStringView end = xml.name();
    // The name is copied because the view returned by name() does not outlast the next readNext().
    // It is the end tag to stop at, "si" for a shared string and "is" for an inline one.
    const QString endName = end.toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += unescaped(xml.readElementText());
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Cells refer to these strings by position, so every item must add one entry, even an empty one.
// stringItem() consumes the item up to its end tag.
QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << stringItem(xml);
    }
    return strings;
}

// "BC12" → 54 (columns from 0); -1 when the reference names no column.
int columnOf(QStringView reference)
{
    // The letters are digits of a base 26 number running from 1 to 26. For "BC12", B gives 2, C
    // gives 2 * 26 + 3 = 55, the digit 1 ends the loop, and 55 - 1 = 54.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c >= u'A' && c <= u'Z') {
            column = column * 26 + (c.unicode() - u'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    return letters ? column - 1 : -1;
}

// Relationship targets are relative to the workbook's folder unless they start with a slash, but
// archive names carry no leading slash. Both "worksheets/sheet1.xml" and
// "/xl/worksheets/sheet1.xml" become "xl/worksheets/sheet1.xml".
QString resolveTarget(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

Read readXlsx(const QString& path, const QString& sheetName)
{
    Read result;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        result.error = QStringLiteral("无法打开表格文件 %1").arg(path);
        return result;
    }
    // Closes the archive on every return below, the early error returns included.
    const auto close = qScopeGuard([&] { zip_close(archive); });
    bool found = false;
    const QByteArray workbook = entry(archive, QStringLiteral("xl/workbook.xml"), &found);
    if (!found) {
        result.error = QStringLiteral("不是xlsx表格文件：%1").arg(path);
        return result;
    }
    QHash<QString, QString> targets; // relationship id → part
    {
        const QByteArray rels = entry(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), &found);
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
        }
    }
    // Runs parallel to result.sheets, one entry for each sheet, so the chosen index serves both
    // lists.
    QStringList parts;
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet")) {
                const QXmlStreamAttributes a = xml.attributes();
                result.sheets << a.value(QLatin1String("name")).toString();
                QString id;
                for (const QXmlStreamAttribute& attribute : a) {
                    // name() leaves out the namespace prefix, so this finds the relationship id
                    // whatever prefix the file uses. The separate sheetId attribute has another
                    // name and does not match.
                    if (attribute.name() == QLatin1String("id"))
                        id = attribute.value().toString();
                }
                parts << targets.value(id);
            }
        }
    }
    if (result.sheets.isEmpty()) {
        result.error = QStringLiteral("表格中没有工作表");
        return result;
    }
    const qsizetype chosen = sheetName.isEmpty() ? 0 : result.sheets.indexOf(sheetName);
    if (chosen < 0) {
        result.error = QStringLiteral("表格中没有名为“%1”的工作表").arg(sheetName);
        return result;
    }
    QStringList strings;
    {
        const QByteArray data = entry(archive, QStringLiteral("xl/sharedStrings.xml"), &found);
        // A workbook may have no shared strings at all, so a missing part is not an error here.
        if (found)
            strings = sharedStrings(data);
    }
    const QByteArray sheet = entry(archive, parts[chosen], &found);
    if (!found) {
        result.error = QStringLiteral("无法读取工作表“%1”").arg(result.sheets[chosen]);
        return result;
    }

    QXmlStreamReader xml(sheet);
    int nextRow = 1;
    QStringList* row = nullptr;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool numbered = false;
            const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
            // Row numbers count from 1 and may be absent, in which case the row follows the
            // previous one. If rows 1 and 4 are stored, two empty rows are added before the
            // fourth, so a row's index stays its number minus one.
            const int at = numbered ? number : nextRow;
            // Rows the sheet leaves out are empty rows.
            while (nextRow < at) {
                result.rows << QStringList();
                ++nextRow;
            }
            result.rows << QStringList();
            // Points into result.rows and is valid only until the next row is appended, so it is
            // set anew for each row element.
            row = &result.rows.last();
            ++nextRow;
            nextColumn = 0;
        } else if (xml.name() == QLatin1String("c") && row) {
            const QXmlStreamAttributes a = xml.attributes();
            int column = columnOf(a.value(QLatin1String("r")));
            // A cell without a reference sits right after the cell before it.
            if (column < 0)
                column = nextColumn;
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            QString value;
            QString text;
            bool inlineText = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.isStartElement() && xml.name() == QLatin1String("is")) {
                    text = stringItem(xml);
                    inlineText = true;
                } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString cell;
            // The type attribute decides what the value means: "s" is an index into the shared
            // strings, with an index out of range giving an empty cell, "str" and "e" are literal
            // text, and "b" is a truth value. A cell of another type or none is treated as a
            // number.
            if (type == QLatin1String("s")) {
                const int index = value.toInt();
                cell = index >= 0 && index < strings.size() ? strings[index] : QString();
            } else if (type == QLatin1String("inlineStr") || inlineText) {
                cell = text;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                cell = value;
            } else if (type == QLatin1String("b")) {
                cell = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else if (!value.isEmpty()) {
                cell = numberText(value);
            }
            // Cells the row leaves out become empty texts. A row whose first stored cell is C5
            // gets two empty cells before it, so the list index is always the column.
            while (row->size() <= column)
                *row << QString();
            (*row)[column] = cell;
        }
    }
    if (xml.hasError()) {
        // Rows read before the XML broke are dropped, so a damaged sheet is not taken for a
        // shorter one.
        result.rows.clear();
        result.error = QStringLiteral("工作表“%1”读取出错：%2").arg(result.sheets[chosen], xml.errorString());
    }
    return result;
}

} // namespace

QString numberText(const QString& stored)
{
    bool ok = false;
    const double d = stored.toDouble(&ok);
    if (!ok)
        return stored;
    // The limit keeps the cast well inside the range of qint64. A stored "1.3800000005E10" comes
    // out as "13800000005".
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e17)
        return QString::number(qint64(d));
    // Fifteen significant digits hide the noise of binary fractions: "0.30000000000000004" reads
    // "0.3".
    return QString::number(d, 'g', 15);
}

QString decodeCsv(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Stateless makes a character cut off at the end of the bytes count as an error instead of
    // being held back for a further call, so such input goes on to GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromGb18030(bytes);
}

// Splits in two passes: the first looks only at the first line to pick the separator, the second
// builds the cells. A tie, including a line with neither character, goes to the comma.
Rows parseCsv(const QString& text)
{
    // The separator: whichever of tab and comma the first line has more of, outside quotes.
    int tabs = 0;
    int commas = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u',')
            ++commas;
    }
    const QChar separator = tabs > commas ? u'\t' : u',';

    Rows rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                // Two quotes in a row inside a quoted cell stand for one, so "a""b" in quotes
                // yields a"b. A single one ends the quoted part.
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            rowStarted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            row << cell;
            // A blank line becomes a row without cells, whereas a line holding only a pair of
            // quotes becomes a row with one empty cell. rowStarted tells them apart, since cell is
            // empty in both.
            rows << (rowStarted || !cell.isEmpty() ? row : QStringList());
            row.clear();
            cell.clear();
            rowStarted = false;
        } else {
            cell += c;
            rowStarted = true;
        }
    }
    // Adds a last line that has no line break after it. Text that ends in a break leaves nothing
    // pending, so no extra row appears.
    if (rowStarted || !cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

Read read(const QString& path, const QString& sheet)
{
    // Lower-casing lets "XLSX" match as well. Any other suffix is read as CSV text, and the sheet
    // name is then ignored.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return readXlsx(path, sheet);
    Read result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return result;
    }
    result.rows = parseCsv(decodeCsv(file.readAll()));
    return result;
}

} // namespace SheetFile
