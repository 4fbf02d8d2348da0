/*
 * Turns one sheet of an .xlsx zip archive into rows of cell texts. read() works in a fixed order:
 * the workbook part for sheet names and part paths, then the shared strings, then the chosen
 * sheet, whose cells refer to those strings by index. Part unpacks a piece of the archive, feeds
 * it to the XML reader and hands out one token at a time; the reading functions are loops over its
 * next(). Errors travel as message texts, empty meaning success, and a Part that has failed ends
 * its loop at the next call. One Budget runs through the three steps, so what they keep counts
 * against the same limit.
 */
#include "buyers/XlsxSheet.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <zip.h>

namespace XlsxSheet {

namespace {

using SheetFile::Budget;

// One part of the archive, parsed as it is unpacked.
class Part {
public:
    // Leaves one of three states: not in the archive (found() is false and there is no error, so
    // the caller decides whether that matters), present but refused (an error is set), or open for
    // reading. In the first two m_file stays null and next() gives Invalid at once.
    Part(zip_t* archive, const QString& name)
        : m_name(name)
    {
        const QByteArray path = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, path.constData(), ZIP_FL_ENC_GUESS, &stat) != 0)
            return;
        m_found = true;
        // The size the archive states is checked first; the bytes unpacked are counted
        // all the same, as a hostile archive may state less than it holds.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(SheetFile::kMaxPartBytes)) {
            m_error = tooLarge();
            return;
        }
        m_file = zip_fopen(archive, path.constData(), 0);
        if (!m_file)
            m_error = damaged();
    }
    ~Part()
    {
        // The file must be closed while the archive is still open, so a Part may not outlive the
        // zip_t it was made from.
        if (m_file)
            zip_fclose(m_file);
    }
    // A copy would close the same zip file handle a second time.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    bool found() const { return m_found; }
    const QXmlStreamReader& xml() const { return m_xml; }

    // The next token; Invalid at the end or on an error (error() says which).
    QXmlStreamReader::TokenType next()
    {
        // Asks the XML reader for a token and unpacks another chunk each time it runs out of
        // input, until a token is whole or something fails.
        for (;;) {
            if (!m_error.isEmpty() || !m_file || m_xml.tokenType() == QXmlStreamReader::EndDocument)
                return QXmlStreamReader::Invalid;
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // The declaration comes before the root element, so stopping here means that no entity
            // it defines is ever used in a text.
            if (token == QXmlStreamReader::DTD) {
                m_error = QStringLiteral("表格文件的“%1”含有文档类型声明（DTD），不是正常的表格文件").arg(m_name);
                return QXmlStreamReader::Invalid;
            }
            // A premature end only means that the reader wants more data, and it resumes after
            // addData(). Once the archive has nothing left to give, the same error is real and
            // goes to the caller.
            if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError ||
                m_exhausted) {
                m_unread = 0;
                return token;
            }
            feed();
        }
    }

    // What went wrong, or empty: the XML's own error counts only when the part was read to its end.
    QString error() const
    {
        // The part's own refusal goes first: when feed() stops in the middle, the XML reader is
        // left with a premature end that would hide the true reason.
        if (!m_error.isEmpty())
            return m_error;
        if (m_xml.hasError())
            return QStringLiteral("表格文件的“%1”读取出错：%2").arg(m_name, m_xml.errorString());
        return {};
    }
    // Keeps the first reason and makes the next call of next() return Invalid, so a loop that
    // fails the part need not break out itself.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    QString tooLarge() const
    {
        return QStringLiteral("表格文件的“%1”解压后超过%2 MB的上限")
            .arg(m_name, QString::number(SheetFile::kMaxPartBytes / (1024 * 1024)));
    }
    QString damaged() const { return QStringLiteral("表格文件已损坏：“%1”无法解压").arg(m_name); }

    // Unpacks one chunk into the XML reader, or else sets m_error or m_exhausted; one of the three
    // happens on each call, so the loop in next() cannot spin without progress.
    void feed()
    {
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        const zip_int64_t n = zip_fread(m_file, chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0) {
            m_error = damaged();
            return;
        }
        if (n == 0) {
            m_exhausted = true;
            return;
        }
        // Both counts are checked before the chunk reaches the parser, so a refused chunk is never
        // parsed.
        m_unpacked += n;
        m_unread += n;
        if (m_unpacked > SheetFile::kMaxPartBytes) {
            m_error = tooLarge();
            return;
        }
        // m_unread returns to 0 whenever next() hands out a token, so a long part made of short
        // pieces passes. With full chunks of 64 KB, 64 of them without a token make exactly 4 MB
        // and are allowed; the 65th is refused.
        if (m_unread > SheetFile::kMaxPieceBytes) {
            m_error = QStringLiteral("表格文件的“%1”中有一段内容超过%2 MB的上限，不是正常的表格文件")
                          .arg(m_name, QString::number(SheetFile::kMaxPieceBytes / (1024 * 1024)));
            return;
        }
        // Beyond the n bytes unpacked the buffer is uninitialized and must not be parsed.
        chunk.truncate(qsizetype(n));
        m_xml.addData(chunk);
    }

    QString m_name;
    zip_file_t* m_file = nullptr;
    bool m_found = false;
    bool m_exhausted = false;
    qint64 m_unpacked = 0;
    qint64 m_unread = 0; // fed since the last token
    QXmlStreamReader m_xml;
    QString m_error;
};

// name() is the local name without its prefix, so an element written "x:row" matches "row" as
// well.
bool isStart(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.tokenType() == QXmlStreamReader::StartElement && xml.name() == name;
}

bool isEnd(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.tokenType() == QXmlStreamReader::EndElement && xml.name() == name;
}

// Characters XML cannot carry (a carriage return, say) are written "_x000D_", and a text
// that reads like an escape has its underscore escaped ("_x005F_x0041_").
QString unescaped(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each match takes both of its underscores, which is what undoes an escaped escape: in
        // "_x005F_x0041_" the match "_x005F_" gives "_", and the remaining "x0041_" no longer has
        // the leading underscore to match, so the result is "_x0041_".
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

// The text of a shared or inline string item, gathered token by token: its <t> texts
// (a plain item's one, a rich item's runs), without phonetic runs.
class ItemText {
public:
    // False once the text would pass what the reading may hold.
    bool follow(const QXmlStreamReader& xml, const Budget& budget)
    {
        // Counted as a depth, so that a <t> is taken only while no phonetic run is open.
        if (isStart(xml, QLatin1StringView("rPh")))
            ++m_phonetic;
        else if (isEnd(xml, QLatin1StringView("rPh")))
            --m_phonetic;
        else if (isStart(xml, QLatin1StringView("t")))
            m_inText = m_phonetic == 0;
        else if (isEnd(xml, QLatin1StringView("t")) && m_inText) {
            // Unescaped only when the <t> ends: the reader may deliver a text in several pieces,
            // and an escape split between two of them would be missed.
            m_text += unescaped(m_run);
            m_run.clear();
            m_inText = false;
        } else if (m_inText && xml.isCharacters()) {
            m_run += xml.text();
            // Two bytes for each UTF-16 unit. This only asks whether the text would fit; the
            // finished text is counted by whoever stores it.
            return budget.room(2 * (m_text.size() + m_run.size()));
        }
        return true;
    }
    // Hands over the text and resets everything, so the same object can gather the next item.
    QString take()
    {
        m_phonetic = 0;
        m_inText = false;
        m_run.clear();
        return std::exchange(m_text, QString());
    }

private:
    int m_phonetic = 0;
    bool m_inText = false;
    QString m_run;
    QString m_text;
};

// The two lists run in step: parts[i] is the archive path of the sheet named sheets[i].
struct Workbook {
    QStringList sheets;
    QStringList parts; // of each sheet
};

// A target is either absolute within the archive or relative to "xl/": "/xl/worksheets/sheet1.xml"
// and "worksheets/sheet1.xml" both give "xl/worksheets/sheet1.xml".
QString resolveTarget(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// Reads the relationships first, because the workbook names a sheet's part only by relationship
// id. Returns the error, or an empty text.
QString readWorkbook(zip_t* archive, Workbook& book, Budget& budget)
{
    QHash<QString, QString> targets; // relationship id → part
    {
        Part rels(archive, QStringLiteral("xl/_rels/workbook.xml.rels"));
        while (rels.next() != QXmlStreamReader::Invalid) {
            if (!isStart(rels.xml(), QLatin1StringView("Relationship")))
                continue;
            const QXmlStreamAttributes a = rels.xml().attributes();
            const QString target = a.value(QLatin1String("Target")).toString();
            if (!budget.take(128 + 4 * target.size()))
                return budget.refusal();
            targets.insert(a.value(QLatin1String("Id")).toString(), resolveTarget(target));
        }
        if (!rels.error().isEmpty())
            return rels.error();
    }
    Part workbook(archive, QStringLiteral("xl/workbook.xml"));
    if (!workbook.found())
        return QStringLiteral("不是xlsx表格文件：没有“xl/workbook.xml”");
    while (workbook.next() != QXmlStreamReader::Invalid) {
        if (!isStart(workbook.xml(), QLatin1StringView("sheet")))
            continue;
        const QXmlStreamAttributes a = workbook.xml().attributes();
        QString id;
        // The id carries a namespace prefix that the file chooses, so it is found by its local
        // name; "sheetId" is another local name and does not match.
        for (const QXmlStreamAttribute& attribute : a) {
            if (attribute.name() == QLatin1String("id"))
                id = attribute.value().toString();
        }
        const QString name = a.value(QLatin1String("name")).toString();
        if (!budget.take(128 + 2 * name.size()))
            return budget.refusal();
        book.sheets << name;
        // An id without a relationship adds an empty path, which keeps the two lists in step.
        book.parts << targets.value(id);
    }
    return workbook.error();
}

// The shared strings, each counted against the budget; a part cut short is an error, as
// every cell after the cut would read another text.
QString readSharedStrings(zip_t* archive, QStringList& strings, Budget& budget)
{
    // A workbook without this part is no error: the list stays empty, and a cell that does refer
    // to a shared string is then refused by sharedString().
    Part part(archive, QStringLiteral("xl/sharedStrings.xml"));
    ItemText item;
    bool inItem = false;
    while (part.next() != QXmlStreamReader::Invalid) {
        const QXmlStreamReader& xml = part.xml();
        if (isStart(xml, QLatin1StringView("si"))) {
            inItem = true;
        } else if (isEnd(xml, QLatin1StringView("si"))) {
            inItem = false;
            // An empty item is added too, since cells refer to strings by position and a gap would
            // shift the ones after it.
            strings << item.take();
            if (!budget.take(64 + 2 * strings.last().size()))
                part.fail(budget.refusal());
        } else if (inItem && !item.follow(xml, budget)) {
            part.fail(budget.refusal());
        }
    }
    return part.error();
}

// "BC12" → 54 (columns from 0); -1 when the reference names no column; past kMaxColumns
// when it names one beyond the sheet.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        // Three letters reach at most "ZZZ", column 18277, already beyond the sheet; stopping at a
        // fourth keeps a long run of letters from overflowing the int.
        if (++letters > 3)
            return SheetFile::kMaxColumns;
        // Letters count as digits from 1 to 26: for "BC", B gives 2, C gives 2 * 26 + 3 = 55, and
        // the 1 taken off at the end makes 54.
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return letters ? column - 1 : -1;
}

// A shared-string index: decimal digits only, within the table.
std::optional<QString> sharedString(const QString& value, const QStringList& strings, int column, QString* why)
{
    // Ten digits at most fit a qint64 easily, so the conversion below cannot fail or wrap; a sign
    // or a blank is refused here too.
    const bool digits = !value.isEmpty() && value.size() <= 10 &&
                        std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        *why = QStringLiteral("第%1列的共享字符串序号“%2”无效").arg(QString::number(column + 1), value.left(20));
        return std::nullopt;
    }
    const qint64 index = value.toLongLong();
    if (index >= strings.size()) {
        *why =
            QStringLiteral("第%1列的共享字符串序号%2超出范围（共%3个）").arg(column + 1).arg(index).arg(strings.size());
        return std::nullopt;
    }
    return strings[qsizetype(index)];
}

// The cell being read: its column, kind and texts, gathered token by token.
struct CellReading {
    int column = 0;
    bool misplaced = false; // at or left of a cell the row had before
    QString type;
    QString value;
    // Tells the characters of <v> from those of other children of the cell, such as a formula,
    // which are ignored.
    bool inValue = false;
    bool inInline = false;
    ItemText inlineText;
};

// Picks the reading by the cell's type attribute; a type not named here, or none, is read as a
// number. An inline text is moved out, so this may be called once for a cell.
QString cellText(CellReading& cell, const QStringList& strings, QString* why)
{
    const QString& type = cell.type;
    // On failure the text is empty and *why is set; the caller looks at *why first and so does not
    // store the empty text.
    if (type == QLatin1String("s"))
        return sharedString(cell.value, strings, cell.column, why).value_or(QString());
    if (type == QLatin1String("inlineStr"))
        return cell.inlineText.take();
    // Taken as written: through numberText() a formula's text result "40.0" would turn into "40".
    if (type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d"))
        return cell.value;
    if (type == QLatin1String("b"))
        return cell.value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return numberText(cell.value);
}

// The reverse of columnOf(), for messages. The 1 is taken off before each division because there
// is no letter for zero: 54 starts as c = 55, giving "C", then c = 2, giving "B", then 0, so "BC".
QString letters(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Walks the sheet's tokens with two pieces of state: row is set while a row is being gathered,
// cell between <c> and </c>. While cell is set its branch takes the tokens, so the row and cell
// branches below see only what lies outside a cell. Faults of the file end the reading; faults of
// one cell only mark its row.
QString readRows(Part& part, const QString& sheetName, const QStringList& strings, SheetFile::Rows& rows,
                 Budget& budget)
{
    std::optional<SheetFile::Row> row;
    int lastRow = 0;
    // Starting values for files that leave positions out: the first unnumbered row becomes 1, the
    // first cell without a reference column 0.
    int lastColumn = -1;
    std::optional<CellReading> cell;
    // Moves the gathered row into rows. A row without cells is dropped, unless it has a problem,
    // which must still reach the caller.
    const auto finishRow = [&] {
        if (!row || (row->isEmpty() && row->problem().isEmpty()))
            return;
        row->squeeze();
        if (!budget.take(row->heldBytes()))
            part.fail(budget.refusal());
        rows << std::move(*row);
        // Moving from the optional leaves it set, so it is reset to say that no row is open; a
        // second call then does nothing.
        row.reset();
    };
    bool first = true;
    while (part.next() != QXmlStreamReader::Invalid) {
        const QXmlStreamReader& xml = part.xml();
        // The first start element is the part's root, which tells a worksheet from the other kinds
        // of sheet a workbook lists.
        if (first && xml.isStartElement()) {
            first = false;
            if (xml.name() == QLatin1String("chartsheet"))
                part.fail(QStringLiteral("“%1”是图表，不是可以导入的工作表").arg(sheetName));
            else if (xml.name() != QLatin1String("worksheet"))
                part.fail(QStringLiteral("“%1”不是可以导入的工作表").arg(sheetName));
        } else if (isEnd(xml, QLatin1StringView("sheetData"))) {
            // What follows the cells is not parsed, so a fault there does not stop the reading.
            break;
        } else if (cell) {
            if (isEnd(xml, QLatin1StringView("c"))) {
                QString why;
                const QString text = cellText(*cell, strings, &why);
                if (why.isEmpty())
                    why = SheetFile::cellProblem(text, cell->column).value_or(QString());
                // A spoiled cell costs its row, not the file. A misplaced cell already had its
                // problem recorded when it began, and is left out because append() needs columns
                // in rising order.
                if (!why.isEmpty())
                    row->refuse(why);
                else if (!cell->misplaced)
                    row->append(cell->column, text);
                cell.reset();
                // Cells naming one long shared string each would multiply it within the row.
                if (!budget.room(row->heldBytes()))
                    part.fail(budget.refusal());
            } else if (isStart(xml, QLatin1StringView("v"))) {
                cell->inValue = true;
            } else if (isEnd(xml, QLatin1StringView("v"))) {
                cell->inValue = false;
            } else if (isStart(xml, QLatin1StringView("is"))) {
                cell->inInline = true;
                // An <is> element decides the type whatever the attribute said, so cellText()
                // takes the inline text.
                cell->type = QStringLiteral("inlineStr");
            } else if (cell->inValue && xml.isCharacters()) {
                cell->value += xml.text();
                if (!budget.room(2 * cell->value.size()))
                    part.fail(budget.refusal());
            } else if (cell->inInline && !cell->inlineText.follow(xml, budget)) {
                part.fail(budget.refusal());
            }
        } else if (isStart(xml, QLatin1StringView("row"))) {
            finishRow();
            bool numbered = false;
            const QStringView r = xml.attributes().value(QLatin1String("r"));
            const qint64 number = r.toLongLong(&numbered);
            // A missing or unreadable number means the row after the last: after row 7 comes 8.
            // The value stays 64 bits wide until the range check has passed, so a huge number is
            // refused rather than cut to an int.
            const qint64 at = numbered ? number : qint64(lastRow) + 1;
            if (at < 1 || at > SheetFile::kMaxRows) {
                part.fail(QStringLiteral("工作表“%1”的行号%2超出表格的上限（%3行）")
                              .arg(sheetName, QString::number(at), QString::number(SheetFile::kMaxRows)));
                break;
            }
            // Spreadsheet programs write rows in order, each once; a row given again or out
            // of order leaves no one row for its number, nor one row's cells for the summary.
            if (at <= lastRow) {
                part.fail(QStringLiteral("工作表“%1”的第%2行重复或不按行的顺序（在第%3行之后），表格文件已损坏")
                              .arg(sheetName, QString::number(at), QString::number(lastRow)));
                break;
            }
            lastRow = int(at);
            lastColumn = -1;
            row.emplace(lastRow);
        } else if (isStart(xml, QLatin1StringView("c")) && row) {
            const QXmlStreamAttributes a = xml.attributes();
            const QStringView reference = a.value(QLatin1String("r"));
            // Only the letters of the reference count; its row number is not compared with the
            // row. A cell without letters stands right after the rightmost one so far.
            int column = columnOf(reference);
            if (column < 0)
                column = lastColumn + 1;
            if (column >= SheetFile::kMaxColumns) {
                part.fail(QStringLiteral("工作表“%1”的单元格“%2”超出表格的上限（%3列）")
                              .arg(sheetName, reference.left(20).toString(), QString::number(SheetFile::kMaxColumns)));
                break;
            }
            cell.emplace();
            cell->column = column;
            // A cell the row has already had, or one left of it, leaves no one text for its place.
            cell->misplaced = column <= lastColumn;
            if (cell->misplaced)
                row->refuse(QStringLiteral("单元格%1%2重复或不按列的顺序").arg(letters(column)).arg(lastRow));
            // The rightmost column is kept, not the latest: after C, A, B both A and B count as
            // misplaced. If A moved the mark back, B would be appended to the left of C.
            lastColumn = std::max(lastColumn, column);
            cell->type = a.value(QLatin1String("t")).toString();
        } else if (isEnd(xml, QLatin1StringView("row"))) {
            finishRow();
        }
    }
    finishRow();
    return part.error();
}

} // namespace

// Moves the decimal point within the string of digits. "1.3800000005E10" has the digits
// "13800000005" and its point at 1 + 10 = 11, the end, so it is whole. "1.25E1" has its point at 2
// and gives "12.5"; "5E-2" has it at -1 and gives "0.05".
QString numberText(const QString& stored)
{
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$"));
    const QRegularExpressionMatch m = number.match(stored);
    // Every part of the pattern is optional, so "", "-" and "E5" match as well; without a digit
    // before the exponent the text is returned unchanged.
    if (!m.hasMatch() || m.capturedLength(2) + m.capturedLength(3) == 0)
        return stored;
    const QString digits = m.captured(2) + m.captured(3);
    // Where the point stands in digits once the exponent is applied.
    const qsizetype point = m.capturedLength(2) + m.captured(4).toInt();
    // Written out, a far exponent would make a text of thousands of zeros.
    constexpr qsizetype kLongest = 40;
    // "1E39" puts the point at 40 and is written out; "1E40" puts it at 41 and stays as stored.
    if (point > kLongest || point < -kLongest)
        return stored;
    QString whole;
    QString fraction;
    if (point <= 0) {
        fraction = QString(-point, u'0') + digits;
    } else if (point >= digits.size()) {
        whole = digits + QString(point - digits.size(), u'0');
    } else {
        whole = digits.first(point);
        fraction = digits.sliced(point);
    }
    // Removes every leading zero, even the one of "0.5"; a whole part left empty gets its single
    // "0" back below.
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // A negative zero such as "-0.0" reads as plain "0".
    if (m.captured(1) == QLatin1String("-") && text != QLatin1String("0"))
        text.prepend(u'-');
    return text;
}

// The budget comes by value, so the count belongs to this one reading and grows through all its
// steps.
SheetFile::Read read(const QString& path, const QString& sheetName, SheetFile::Budget budget)
{
    SheetFile::Read result;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        result.error = QStringLiteral("不是xlsx表格文件，或文件已损坏：%1").arg(path);
        return result;
    }
    // Set up before the sheet's Part below, so it runs after that Part has closed its file. The
    // archive was opened only for reading, so there is nothing to write back.
    const auto close = qScopeGuard([&] { zip_discard(archive); });
    Workbook book;
    result.error = readWorkbook(archive, book, budget);
    if (!result.ok())
        return result;
    // Filled in before the sheet is looked up, so the caller gets the names even when the sheet
    // asked for does not exist or cannot be read.
    result.sheets = book.sheets;
    if (book.sheets.isEmpty()) {
        result.error = QStringLiteral("表格中没有工作表");
        return result;
    }
    // The name must match exactly; of two sheets with the same name the first is taken.
    const qsizetype chosen = sheetName.isEmpty() ? 0 : book.sheets.indexOf(sheetName);
    if (chosen < 0) {
        result.error = QStringLiteral("表格中没有名为“%1”的工作表").arg(sheetName);
        return result;
    }
    QStringList strings;
    result.error = readSharedStrings(archive, strings, budget);
    if (!result.ok())
        return result;
    Part sheet(archive, book.parts[chosen]);
    if (!sheet.found()) {
        result.error = QStringLiteral("无法读取工作表“%1”").arg(book.sheets[chosen]);
        return result;
    }
    result.error = readRows(sheet, book.sheets[chosen], strings, result.rows, budget);
    // The rows gathered before the error are thrown away, because a Read with an error promises to
    // have none.
    if (!result.ok())
        result.rows.clear();
    return result;
}

} // namespace XlsxSheet
