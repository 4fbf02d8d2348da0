/*
 * Feeds malformed, oversized or unusual .xlsx and CSV files to SheetFile::read and checks that
 * each is either refused with a message naming the cause or read exactly. Small builders put
 * together sheet XML or raw bytes, and a table of cases pairs a function that makes a file with
 * what reading it must give. One test walks that table with a fresh temporary directory per case.
 * A second test follows shared strings further, through BuyerSheet::prepare, to show that a row
 * with a bad index never becomes a buyer.
 */
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "tests/buyers/SheetWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using SheetWorkbook::texts;

// QUORVANE_SHEETS must expand to a string literal, because it is joined to "/" by literal
// concatenation inside QStringLiteral.
QString fixture(const char* name)
{
    return QStringLiteral(QUORVANE_SHEETS "/") + QString::fromUtf8(name);
}

// The text goes into the XML unescaped. That lets a case pass markup such as "&e;", and it leaves
// escaping of & and < to the caller.
QByteArray inlineCell(const QByteArray& reference, const QByteArray& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Takes row 1, so the rows a case adds start at 2 unless the case is about numbering.
QByteArray headerRow()
{
    return "<row r=\"1\">" + inlineCell("A1", "旺旺名") + "</row>";
}

// An .xlsx file of one sheet with these rows after a header row, and these parts besides.
QString workbook(const QDir& dir, const QByteArray& rows, QMap<QString, QByteArray> parts = {})
{
    const QString path = dir.filePath(QStringLiteral("hostile.xlsx"));
    // insert() replaces a sheet1.xml already in parts, so a caller cannot supply its own sheet
    // this way. The cases that need different sheet XML call SheetWorkbook::write themselves.
    parts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), SheetWorkbook::worksheet(headerRow() + rows));
    SheetWorkbook::write(path, parts);
    return path;
}

// Takes bytes rather than a QString, so a case can hold invalid encodings, NUL characters or a
// byte order mark.
QString csv(const QDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("hostile.csv"));
    SheetWorkbook::writeFile(path, bytes);
    return path;
}

// Puts one shared-string cell in column A of each row, counting up from row 2: {"1", "2"} gives A2
// and A3. The indexes are text, not numbers, so that "abc", "" or a value past 32 bits can be
// written as well.
QByteArray sharedStringRows(const QList<QByteArray>& indexes)
{
    QByteArray rows;
    int number = 2;
    for (const QByteArray& index : indexes) {
        const QByteArray r = QByteArray::number(number++);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + index + "</v></c></row>";
    }
    return rows;
}

// One file and what reading it must give. A case with a refusal is checked for that alone; its
// rows, problems and check are then not looked at.
struct Case {
    const char* name;
    std::function<QString(const QDir&)> make; // writes the file; its path
    QString refusal;                          // a part of the file's refusal; empty when it reads
    // An empty list means the texts are not compared, not that no rows are expected.
    QList<QStringList> rows;                  // the texts read, when checked whole
    // Needs one entry for each row read, the header row included, since the entries are matched by
    // position.
    QStringList problems;                     // a part of each row's problem ("" for none), when checked
    // The default lets a case leave this out, and an empty std::function is skipped by the loop.
    std::function<void(const SheetFile::Read&)> check = {};
};

const QList<QStringList> kHeaderOnly{{QStringLiteral("旺旺名")}};

// The files are not made here: each entry holds a function that the test calls when its turn
// comes, so the large ones exist one at a time.
QList<Case> cases()
{
    const QString u = QStringLiteral("旺旺名");
    // The column limits are probed by cell references. XFD is 24 × 676 + 6 × 26 + 4 = 16384, the
    // last column allowed, while FXSHRXW works out to 2147483647, the largest signed 32-bit
    // number.
    return {
        {"a row number of 2^31",
         [](const QDir& d) {
             return workbook(d, "<row r=\"2147483647\">" + inlineCell("A2147483647", "x") + "</row>");
         },
         QStringLiteral("1048576行"),
         {},
         {}},
        {"the last row a sheet has",
         [](const QDir& d) { return workbook(d, "<row r=\"1048576\">" + inlineCell("A1048576", "x") + "</row>"); },
         {},
         {{u}, {QStringLiteral("x")}},
         {},
         [](const SheetFile::Read& r) {
             // The second row in the list has the number 1048576: blank rows in between take no
             // place in the list, so position and row number must not be mixed up.
             EXPECT_EQ(SheetWorkbook::numbers(r.rows), (QList<int>{1, 1048576}));
         }},
        {"a cell far right of the last column",
         [](const QDir& d) { return workbook(d, "<row r=\"2\">" + inlineCell("FXSHRXW2", "x") + "</row>"); },
         QStringLiteral("16384列"),
         {},
         {}},
        {"20,000 rows each touching the last column",
         [](const QDir& d) {
             // Only columns A and XFD are filled. Holding all 16384 columns of 20,000 rows would
             // take over 327 million cells, so this reads within the memory limit only if blank
             // cells in between cost next to nothing.
             QByteArray rows;
             for (int r = 2; r <= 20001; ++r) {
                 const QByteArray n = QByteArray::number(r);
                 rows +=
                     "<row r=\"" + n + "\">" + inlineCell("A" + n, "tb_" + n) + inlineCell("XFD" + n, "x") + "</row>";
             }
             return workbook(d, rows);
         },
         {},
         {},
         {},
         [](const SheetFile::Read& r) {
             // The header and 20,000 rows make 20001, so index 20000 is row 20001. ASSERT_EQ
             // leaves just this lambda, before an index could run past the end.
             ASSERT_EQ(r.rows.size(), 20001);
             EXPECT_EQ(r.rows[20000].number(), 20001);
             EXPECT_EQ(r.rows[20000].value(0), QStringLiteral("tb_20001"));
             // Columns count from 0 here, so 16383 is XFD. The column before it was never given
             // and reads as empty.
             EXPECT_EQ(r.rows[20000].value(16383), QStringLiteral("x"));
             EXPECT_EQ(r.rows[20000].value(16382), QString());
             EXPECT_EQ(r.rows[20000].width(), 16384);
         }},
        {"300,000 references to an entity of 4,000 characters",
         [](const QDir& d) {
             // The references take 900,000 bytes in the sheet but would expand to 300,000 × 4,000
             // = 1.2 billion characters. The expected refusal names the DTD, so the declaration
             // itself is turned down and no expansion is needed to find the trouble.
             QByteArray sheet = SheetWorkbook::worksheet(
                 headerRow() + "<row r=\"2\">" + inlineCell("A2", QByteArray("&e;").repeated(300000)) + "</row>");
             // A DOCTYPE has to stand before the root element, hence the insertion right at
             // "<worksheet" and not at the start, where an XML declaration may be.
             sheet.insert(sheet.indexOf("<worksheet"),
                          "<!DOCTYPE worksheet [<!ENTITY e \"" + QByteArray(4000, 'a') + "\">]>");
             const QString path = d.filePath(QStringLiteral("entities.xlsx"));
             // Written directly, because workbook() would put its own sheet1.xml in place of this
             // one.
             SheetWorkbook::write(path, {{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
             return path;
         },
         QStringLiteral("DTD"),
         {},
         {}},
        {"a zip bomb", [](const QDir&) { return fixture("bomb.xlsx"); }, QStringLiteral("256 MB的上限"), {}, {}},
        {"a zip bomb that states a small size",
         [](const QDir&) { return fixture("bomb-stating-less.xlsx"); },
         QStringLiteral("4 MB的上限"),
         {},
         {}},
        {"a zip bomb of many small pieces that states a small size",
         [](const QDir&) { return fixture("bomb-of-small-pieces.xlsx"); },
         QStringLiteral("256 MB的上限"),
         {},
         {}},
        {"a tag longer than a piece may be",
         [](const QDir& d) {
             // The padding sits in an attribute, so the tag has no end within twice the size a
             // piece may have. A reader that kept gathering input until the tag closed would grow
             // without bound.
             return workbook(d, "<row r=\"2\"><c r=\"A2\" x=\"" + QByteArray(2 * SheetFile::kMaxPieceBytes, 'a') +
                                    "\"><v>1</v></c></row>");
         },
         QStringLiteral("4 MB的上限"),
         {},
         {}},
        {"shared strings past what a reading may hold",
         [](const QDir& d) {
             // 1200 strings of 30,000 characters are 36 million characters, or 72,000,000 bytes in
             // UTF-16, just over 64 MB (67,108,864). The one cell uses string 0 only, so it is the
             // table that must count towards the limit, not just the texts the cells use.
             const QByteArray item = "<si><t>" + QByteArray(30000, 'a') + "</t></si>";
             return workbook(d, sharedStringRows({"0"}),
                             {{QStringLiteral("xl/sharedStrings.xml"),
                               SheetWorkbook::sharedStrings(QList<QByteArray>(1200, item))}});
         },
         QStringLiteral("64 MB"),
         {},
         {}},
        {"one long shared string named by every cell of a row",
         [](const QDir& d) {
             // The string is 1,048,576 characters, about 2 MB in UTF-16, and would fit by itself.
             // Named by 16384 cells it stands for some 17 billion characters, so the limit has to
             // count the text again for each cell that names it. The cells carry no reference and
             // take their columns from their order.
             const QByteArray cells = QByteArray("<c t=\"s\"><v>0</v></c>").repeated(SheetFile::kMaxColumns);
             return workbook(
                 d, "<row r=\"2\">" + cells + "</row>",
                 {{QStringLiteral("xl/sharedStrings.xml"),
                   SheetWorkbook::sharedStrings({"<si><t>" + QByteArray(1024 * 1024, 'a') + "</t></si>"})}});
         },
         QStringLiteral("64 MB"),
         {},
         {}},
        {"shared-string indexes that name no string",
         [](const QDir& d) {
             // The table holds two strings, so just 0 and 1 are valid and 2 is the first index
             // past the end. 4294967296 is 2^32: cut to 32 bits it would become 0 and silently
             // read as the first string. A bad index is a problem of its row, and the file still
             // reads.
             return workbook(d, sharedStringRows({"1", "4294967296", "abc", "1.0", "", "2", "-1"}),
                             {{QStringLiteral("xl/sharedStrings.xml"),
                               SheetWorkbook::sharedStrings({"<si><t>旺旺名</t></si>", "<si><t>tb_ok</t></si>"})}});
         },
         {},
         {{u}, {QStringLiteral("tb_ok")}, {}, {}, {}, {}, {}, {}},
         {QString(), QString(), QStringLiteral("序号4294967296超出范围"), QStringLiteral("序号“abc”无效"),
          QStringLiteral("序号“1.0”无效"), QStringLiteral("序号“”无效"), QStringLiteral("序号2超出范围（共2个）"),
          QStringLiteral("序号“-1”无效")}},
        {"a shared-strings part cut short",
         [](const QDir& d) {
             // The part is cut right before the third string, so two whole strings remain and the
             // closing tag is gone. Row 2 names string 1, which is intact, yet the whole file is
             // refused rather than read in part.
             const QByteArray strings = SheetWorkbook::sharedStrings(
                 {"<si><t>旺旺名</t></si>", "<si><t>tb_1</t></si>", "<si><t>13800000005</t></si>"});
             return workbook(d, sharedStringRows({"1", "2"}),
                             {{QStringLiteral("xl/sharedStrings.xml"), strings.first(strings.indexOf("<si><t>138"))}});
         },
         QStringLiteral("xl/sharedStrings.xml"),
         {},
         {}},
        {"long numbers",
         [](const QDir& d) {
             // 12345678901234567 is above 2^53, so a double could not hold it exactly; the digits
             // must be handled as text. 4.40301199001011E+17 has its point moved 17 places, which
             // fills in three zeros. 1E+999 is beyond the range of a double and stays as it is
             // written.
             return workbook(
                 d, "<row r=\"2\"><c r=\"A2\"><v>12345678901234567</v></c><c r=\"B2\"><v>4.40301199001011E+17</v>"
                    "</c><c r=\"C2\"><v>1.3800000005E10</v></c><c r=\"D2\"><v>-0.50</v></c><c r=\"E2\">"
                    "<v>1E-3</v></c><c r=\"F2\"><v>1E+999</v></c></row>");
         },
         {},
         {{u},
          {QStringLiteral("12345678901234567"), QStringLiteral("440301199001011000"), QStringLiteral("13800000005"),
           QStringLiteral("-0.5"), QStringLiteral("0.001"), QStringLiteral("1E+999")}},
         {}},
        {"escapes of characters no text may hold",
         [](const QDir& d) {
             // _x000D_ is a carriage return. _x005F_ is an escaped underscore, so B2 must decode
             // once to the text _x0041_ and not a second time to "A". D800 is half of a surrogate
             // pair and 0000 is NUL; those cells come back empty and their rows carry a problem
             // naming the column.
             return workbook(d, "<row r=\"2\">" + inlineCell("A2", "a_x000D_b") + inlineCell("B2", "_x005F_x0041_") +
                                    "</row><row r=\"3\">" + inlineCell("A3", "tb_x_xD800_") + "</row><row r=\"4\">" +
                                    inlineCell("B4", "a_x0000_b") + "</row>");
         },
         {},
         {{u}, {QStringLiteral("a\rb"), QStringLiteral("_x0041_")}, {}, {}},
         {QString(), QString(), QStringLiteral("第1列含有无效的字符"), QStringLiteral("第2列含有空字符")}},
        {"a cell given twice",
         [](const QDir& d) {
             // A repeated cell spoils its own row only: the header has no problem and the file is
             // not refused.
             return workbook(d, "<row r=\"2\">" + inlineCell("A2", "tb_1") + inlineCell("A2", "tb_2") + "</row>");
         },
         {},
         {},
         {QString(), QStringLiteral("单元格A2重复")}},
        {"a row given twice",
         [](const QDir& d) {
             // Unlike a repeated cell, a repeated row number refuses the whole file.
             return workbook(d, "<row r=\"2\">" + inlineCell("A2", "tb_1") + "</row><row r=\"2\">" +
                                    inlineCell("A2", "tb_2") + "</row>");
         },
         QStringLiteral("第2行重复或不按行的顺序（在第2行之后）"),
         {},
         {}},
        {"rows out of order",
         [](const QDir& d) {
             // Row numbers must rise strictly, so 3 after 5 is refused just like a repeat, with
             // both numbers in the message.
             return workbook(d, "<row r=\"5\">" + inlineCell("A5", "tb_5") + "</row><row r=\"3\">" +
                                    inlineCell("A3", "tb_3") + "</row>");
         },
         QStringLiteral("第3行重复或不按行的顺序（在第5行之后）"),
         {},
         {}},
        {"rows numbered after rows that are not",
         [](const QDir& d) {
             // A row without a number takes the one after the row before it. After header row 1
             // the first is 2, the next states 4, and the last becomes 5, in step with the cell
             // references.
             return workbook(d, "<row>" + inlineCell("A2", "tb_2") + "</row><row r=\"4\">" + inlineCell("A4", "tb_4") +
                                    "</row><row>" + inlineCell("A5", "tb_5") + "</row>");
         },
         {},
         {{u}, {QStringLiteral("tb_2")}, {QStringLiteral("tb_4")}, {QStringLiteral("tb_5")}},
         {},
         [](const SheetFile::Read& r) {
             EXPECT_EQ(SheetWorkbook::numbers(r.rows), (QList<int>{1, 2, 4, 5}));
         }},
        {"a chart sheet",
         [](const QDir& d) {
             const QString path = d.filePath(QStringLiteral("chart.xlsx"));
             // The part has the usual path of a worksheet, so only its root element, chartsheet,
             // tells the reader what it is.
             SheetWorkbook::write(path,
                                  {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                    "<?xml version=\"1.0\"?><chartsheet xmlns=\"http://schemas.openxmlformats.org/"
                                    "spreadsheetml/2006/main\"><drawing/></chartsheet>"}});
             return path;
         },
         QStringLiteral("“Sheet1”是图表"),
         {},
         {}},
        {"a UTF-8 file with one stray byte in row 2001",
         [](const QDir& d) {
             QByteArray bytes = "旺旺名,姓名\n";
             // 0xE9 opens a three-byte UTF-8 sequence that the line break after it cannot
             // continue. The refusal must speak of UTF-8 and name the row; falling back to GB18030
             // for one stray byte would garble the rows that are fine.
             for (int i = 2; i <= 3000; ++i)
                 bytes += "tb_" + QByteArray::number(i) + ",张伟" + (i == 2001 ? "\xE9" : "") + "\n";
             return csv(d, bytes);
         },
         QStringLiteral("第2001行不是有效的UTF-8文字"),
         {},
         {}},
        {"a file that is neither UTF-8 nor GB18030",
         [](const QDir& d) {
             // The replaced bytes are the heading in GB18030 and are not valid UTF-8, which rules
             // that encoding out from the first row. Row 2 is good GB18030, and 0xFF in row 3
             // occurs in neither encoding, so the message must name row 3.
             return csv(d, QByteArray("旺旺名,姓名\r\n").replace("旺旺名", "\xcd\xfa\xcd\xfa\xc3\xfb") +
                               "tb_1,\xd5\xc5\xc8\xfd\r\ntb_2,\xd5\xc5\xff\r\n");
         },
         QStringLiteral("第3行既不是UTF-8也不是GB18030"),
         {},
         {}},
        {"a quote inside a field",
         [](const QDir& d) { return csv(d, "旺旺名,备注\ntb_1,15\" 显示器\ntb_2,\"a,\"\"b\"\"\"\ntb_3,x\"y\"\n"); },
         {},
         {{u, QStringLiteral("备注")},
          {QStringLiteral("tb_1"), QStringLiteral("15\" 显示器")},
          {QStringLiteral("tb_2"), QStringLiteral("a,\"b\"")},
          {QStringLiteral("tb_3"), QStringLiteral("x\"y\"")}},
         {}},
        {"a quote that never closes",
         [](const QDir& d) { return csv(d, "旺旺名,备注\ntb_1,a\ntb_2,b\ntb_3,\"never closed\ntb_4,c\ntb_5,d\n"); },
         QStringLiteral("第4行的引号没有结束"),
         {},
         {}},
        {"text after a closing quote",
         [](const QDir& d) { return csv(d, "旺旺名,备注\ntb_1,a\ntb_2,\"15\" 显示器\"\ntb_3,c\n"); },
         QStringLiteral("第3行的引号结束后还有文字"),
         {},
         {}},
        {"a NUL character",
         [](const QDir& d) { return csv(d, QByteArray("旺旺名,备注\ntb_1,a") + '\0' + "b\n" + '\0' + ",x\n"); },
         {},
         {},
         {QString(), QStringLiteral("第2列含有空字符"), QStringLiteral("第1列含有空字符")}},
        {"a link to an endless device",
         [](const QDir& d) {
             // Reading /dev/zero to its end would never finish, so the kind of file has to be
             // checked, through the link, before its contents are read.
             const QString path = d.filePath(QStringLiteral("zero.csv"));
             QFile::link(QStringLiteral("/dev/zero"), path);
             return path;
         },
         QStringLiteral("不是普通文件"),
         {},
         {}},
        {"a file past the largest read",
         [](const QDir& d) {
             const QString path = csv(d, "旺旺名\n");
             // resize() lengthens the file to one byte over the limit, which spares the test from
             // building that much data in memory.
             QFile(path).resize(SheetFile::kMaxFileBytes + 1);
             return path;
         },
         QStringLiteral("128 MB的上限"),
         {},
         {}},
        {"more rows than a sheet has",
         [](const QDir& d) { return csv(d, "旺旺名\n" + QByteArray("\n").repeated(SheetFile::kMaxRows) + "a\n"); },
         QStringLiteral("1048576行的上限"),
         {},
         {}},
        {"more columns than a sheet has",
         [](const QDir& d) { return csv(d, "旺旺名" + QByteArray(",").repeated(SheetFile::kMaxColumns) + "x\n"); },
         QStringLiteral("16384列的上限"),
         {},
         {}},
        {"rows past what a reading of a small file may hold",
         [](const QDir& d) { return csv(d, "旺旺名\n" + QByteArray("x\n").repeated(300000)); },
         QStringLiteral("最多占用64 MB内存"),
         {},
         {}},
        // 77 MB of rows from a file of 12 MB, which may hold eight times its size.
        {"rows past the floor from a file large enough to hold them",
         [](const QDir& d) { return csv(d, "旺旺名\n" + (QByteArray(60, 'x') + "\n").repeated(200000)); },
         {},
         {},
         {},
         [](const SheetFile::Read& r) {
             // The file is 10 + 200,000 × 61 = 12,200,010 bytes, so eight times its size is about
             // 97.6 million bytes and leaves room for the rows. The 300,000 short rows of the case
             // before come from a file of about 600 kB and get no more than the 64 MB floor.
             ASSERT_EQ(r.rows.size(), 200001);
             EXPECT_EQ(r.rows.last().value(0), QString(60, u'x'));
         }},
        {"UTF-16 with its byte order mark",
         [](const QDir& d) {
             const QString text = QStringLiteral("旺旺名,姓名\r\ntb_1,张三\r\n");
             // Each UTF-16 unit takes two bytes, hence size() * 2. utf16() gives the units in the
             // byte order of the machine, which matches the mark FF FE on a little-endian one.
             return csv(d, "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
         },
         {},
         {{u, QStringLiteral("姓名")}, {QStringLiteral("tb_1"), QStringLiteral("张三")}},
         {}},
    };
}

// Makes and reads each file in turn, then takes one of two paths: a refusal is checked for its
// message and for the absence of rows, anything else for the expectations the case fills in.
TEST(HostileSheetTest, EachFileIsRefusedNamingWhyOrReadExactly)
{
    for (const Case& c : cases()) {
        // Adds the case's name to a failure, as the assertions below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the files of a case are deleted before the next one
        // is made and the fixed file names cannot clash.
        QTemporaryDir dir;
        const QString path = c.make(QDir(dir.path()));
        const SheetFile::Read read = SheetFile::read(path);
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(read.error.contains(c.refusal)) << read.error.toStdString();
            // A refused file must not hand over the rows read before the trouble was found.
            EXPECT_TRUE(read.rows.isEmpty());
            continue;
        }
        // ASSERT ends the whole test, so the cases after a file that wrongly fails to read are not
        // run. The refusal path uses EXPECT and goes on.
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(texts(read.rows), c.rows);
        }
        if (!c.problems.isEmpty()) {
            // Guards the indexing below, which goes by the length of c.problems.
            ASSERT_EQ(read.rows.size(), c.problems.size());
            for (qsizetype r = 0; r < c.problems.size(); ++r) {
                // An empty entry demands that the row has no problem at all. It needs its own
                // branch, because contains() with an empty string is true for any text.
                if (c.problems[r].isEmpty())
                    EXPECT_EQ(read.rows[r].problem(), QString()) << r;
                else
                    EXPECT_TRUE(read.rows[r].problem().contains(c.problems[r])) << read.rows[r].problem().toStdString();
            }
        }
        if (c.check)
            c.check(read);
    }
}

// Texts as spreadsheet programs keep them: in the shared strings, plain, as rich text of
// several runs, with a phonetic reading that is no part of the text.
TEST(HostileSheetTest, SharedStringsReadExactlyAndAnIndexPastThemRefusesItsRow)
{
    QTemporaryDir dir;
    // The table has seven strings, so 0 to 6 are valid. Rows 2 and 3 use 2 to 6, row 4 pairs index
    // 7 with a good cell, and row 5 has just index 8.
    const QString path = workbook(
        QDir(dir.path()),
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>4</v></c><c r=\"B3\" t=\"s\"><v>5</v></c><c r=\"C3\" "
        "t=\"s\"><v>6</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>7</v></c><c r=\"B4\" t=\"s\"><v>3</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>8</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>0</v></c><c r=\"B6\" t=\"s\"><v>1</v></c></row>",
        {{QStringLiteral("xl/sharedStrings.xml"),
          SheetWorkbook::sharedStrings({
              "<si><t>旺旺名</t></si>",
              "<si><t>微信号</t></si>",
              "<si><t>tb_1</t></si>",
              "<si><t xml:space=\"preserve\">wx_1</t></si>",
              "<si><r><rPr><b/></rPr><t>tb_</t></r><r><rPr><i/></rPr><t xml:space=\"preserve\">rich </t></r>"
              "<r><t>2</t></r></si>",
              "<si><r><t>wx_</t></r><r><t>2</t></r><rPh sb=\"0\" eb=\"1\"><t>ウィ</t></rPh></si>",
              "<si><t>张三</t><rPh sb=\"0\" eb=\"1\"><t>チャン</t></rPh><rPh sb=\"1\" eb=\"2\"><t>サン</t></rPh>"
              "<phoneticPr fontId=\"1\"/></si>",
          })}});
    // Row 6 names the first two strings, which an index misread as 0 would give everywhere.
    const SheetFile::Read read = SheetFile::read(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // A bad index empties its own cell only: row 4 keeps wx_1 in its second column, while row 5
    // has nothing left. Row 3 shows the runs joined in order with the space of "rich " kept, and
    // the phonetic texts left out.
    EXPECT_EQ(texts(read.rows),
              (QList<QStringList>{{QStringLiteral("旺旺名")},
                                  {QStringLiteral("tb_1"), QStringLiteral("wx_1")},
                                  {QStringLiteral("tb_rich 2"), QStringLiteral("wx_2"), QStringLiteral("张三")},
                                  {QString(), QStringLiteral("wx_1")},
                                  {},
                                  {QStringLiteral("旺旺名"), QStringLiteral("微信号")}}));
    EXPECT_EQ(read.rows[3].problem(), QStringLiteral("第1列的共享字符串序号7超出范围（共7个）"));
    EXPECT_EQ(read.rows[4].problem(), QStringLiteral("第1列的共享字符串序号8超出范围（共7个）"));

    // One field per column from the left: A, B and C.
    const BuyerSheet::Mapping mapping{BuyerSheet::Field::WangWang, BuyerSheet::Field::WeiXin,
                                      BuyerSheet::Field::XingMing};
    const BuyerSheet::Prepared p = BuyerSheet::prepare(read.rows, mapping, {}, {});
    // rowOf runs parallel to buyers and holds sheet row numbers, so buyers[2] is row 6. The header
    // row is not among them.
    ASSERT_EQ(p.rowOf, (QList<int>{2, 3, 6}));
    EXPECT_EQ(p.buyers[0].WangWang.str() + u'|' + p.buyers[0].WeiXin.str(), QStringLiteral("tb_1|wx_1"));
    EXPECT_EQ(p.buyers[1].WangWang.str() + u'|' + p.buyers[1].WeiXin.str() + u'|' + p.buyers[1].XingMing.str(),
              QStringLiteral("tb_rich 2|wx_2|张三"));
    // Row 4 still has a readable WeChat, wx_1, which row 2 also has. It must be listed as refused
    // for its problem and not be taken in with an empty WangWang.
    ASSERT_EQ(p.refused.size(), 2);
    EXPECT_EQ(p.refused[0].row, 4);
    EXPECT_EQ(p.refused[1].row, 5);
}

} // namespace
