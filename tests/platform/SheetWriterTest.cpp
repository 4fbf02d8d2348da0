/*
 * Tests SheetWriter's two output formats: CSV with formula texts guarded by a quote, and .xlsx
 * with characters escaped and typed cells. The text rules are checked on single values through
 * csvField(), xlsxText() and FormulaGuard. Whole files are then saved and read back, as raw bytes
 * for CSV and through workbookCells() for workbooks. The last test looks at the permissions of
 * saved files and at what else is left in the folder.
 */
#include "platform/SheetWriter.h"

#include "platform/FormulaGuard.h"
#include "tests/support/FileModes.h"
#include "tests/support/WorkbookCells.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened records a failure without stopping the test, and the result is then
// empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The guard is put in front first and the CSV quoting is applied to the result. So =1,2 becomes
// '=1,2 and then, because of the comma, "'=1,2" in double quotes. A carriage return also forces
// the double quotes, a tab does not. A lone minus is guarded, while a complete number such as
// -1.25 is not.
TEST(SheetWriterTest, ACsvCellThatASpreadsheetWouldRunIsWrittenBehindAQuoteAndReadsBackAsItWas)
{
    const struct {
        QString text;
        QString field;
    } cases[] = {
        {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("'=cmd|' /C calc'!A0")},
        {QStringLiteral("=HYPERLINK(\"http://x\",\"点我\")"),
         QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"点我\"\")\"")},
        {QStringLiteral("+1+1"), QStringLiteral("'+1+1")},
        {QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
        {QStringLiteral("-"), QStringLiteral("'-")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
        {QStringLiteral("\r=1"), QStringLiteral("\"'\r=1\"")},
        {QStringLiteral("=1,2"), QStringLiteral("\"'=1,2\"")},
        // A quote already in front would be taken for the guard: it gets one more.
        {QStringLiteral("'=1"), QStringLiteral("''=1")},
        {QStringLiteral("''-x"), QStringLiteral("'''-x")},
        // Numbers and texts that begin otherwise stay as they are.
        {QStringLiteral("-5"), QStringLiteral("-5")},
        {QStringLiteral("-1.25"), QStringLiteral("-1.25")},
        {QStringLiteral("'abc"), QStringLiteral("'abc")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("'"), QStringLiteral("'")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SheetWriter::csvField(c.text), c.field);
        // This round trip has to hold for the unguarded texts too: '=1 is written as ''=1, and
        // removing one quote gives '=1 again.
        EXPECT_EQ(FormulaGuard::unguarded(FormulaGuard::guarded(c.text)), c.text);
    }
    // A quote in front of a formula that another program wrote is that program's guard.
    EXPECT_EQ(FormulaGuard::unguarded(QStringLiteral("'=1")), QStringLiteral("=1"));
    // Here the quote stays, because what follows it is not something that would have been guarded.
    EXPECT_EQ(FormulaGuard::unguarded(QStringLiteral("'abc")), QStringLiteral("'abc"));
}

// Characters are written as _xHHHH_ with four hex digits. A text that already looks like such an
// escape gets its first underscore escaped, so _x0041_ is not read back as the letter A. The last
// case shows what does not count as an escape: a digit that is not hex, three digits, or a capital
// X. A carriage return is escaped because an XML parser would turn CRLF into a plain line feed.
TEST(SheetWriterTest, AWorkbookTextKeepsEveryCharacterThroughEscapes)
{
    const struct {
        QString text;
        QString written;
    } cases[] = {
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_x0000_b")},
        {QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_")},
        {QStringLiteral("x_x00aF_y"), QStringLiteral("x_x005F_x00aF_y")},
        {QStringLiteral("a\x01\x1f"), QStringLiteral("a_x0001__x001F_")},
        {QChar(0xFFFE) + QStringLiteral("hx_bp_5"), QStringLiteral("_xFFFE_hx_bp_5")},
        {QChar(0xFEFF) + QStringLiteral("tb"), QChar(0xFEFF) + QStringLiteral("tb")},
        {QStringLiteral("上\t中\n下"), QStringLiteral("上\t中\n下")},
        {QStringLiteral("上\r\n下"), QStringLiteral("上_x000D_\n下")},
        {QStringLiteral("_x00G1_ _x004_ _X0041_"), QStringLiteral("_x00G1_ _x004_ _X0041_")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SheetWriter::xlsxText(c.text), c.written) << c.text.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xlsx"));
    // All cases go into one row. Row 1 holds the header, so the nine texts land in A2 to I2, and
    // the reference below is built from a single letter, which works for up to 26 cases.
    SheetWriter::Row row;
    for (const auto& c : cases)
        row << c.text;
    ASSERT_EQ(SheetWriter::save(path, {QStringLiteral("文本")}, {row}), std::nullopt);
    const QHash<QString, WorkbookCell> cells = workbookCells(path);
    ASSERT_FALSE(cells.isEmpty());
    for (int c = 0; c < int(std::size(cases)); ++c) {
        const QString reference = QString(QChar(u'A' + c)) + u'2';
        // Each escaped text must be stored as a text cell and not as a number.
        EXPECT_FALSE(cells.value(reference).number) << reference.toStdString();
        EXPECT_EQ(cells.value(reference).value, cases[c].written) << reference.toStdString();
    }
}

TEST(SheetWriterTest, AWorkbookKeepsNumbersAsNumbersAndDatesAsDatesWhileCsvWritesTheirTexts)
{
    QTemporaryDir dir;
    const QStringList header{QStringLiteral("手机号"), QStringLiteral("任务数量"), QStringLiteral("本金"),
                             QStringLiteral("佣金"),   QStringLiteral("任务时间"), QStringLiteral("旧日")};
    // The phone number is passed as a string so that its leading zero survives. The qint64 is
    // larger than a 32-bit integer can hold, so a narrowing conversion would show.
    const QList<SheetWriter::Row> rows{
        {QStringLiteral("013800000005"), qint64(12345678901), 1.5, -1, QDate(2018, 11, 9), QDate(1899, 1, 1)}};

    const QString xlsx = dir.filePath(QStringLiteral("统计.xlsx"));
    ASSERT_EQ(SheetWriter::save(xlsx, header, rows), std::nullopt);
    const QHash<QString, WorkbookCell> cells = workbookCells(xlsx);
    const struct {
        const char* reference;
        bool number;
        QString value;
        bool dated;
    } expected[] = {
        {"A1", false, QStringLiteral("手机号"), false},
        {"A2", false, QStringLiteral("013800000005"), false},
        {"B2", true, QStringLiteral("12345678901"), false},
        {"C2", true, QStringLiteral("1.5"), false},
        {"D2", true, QStringLiteral("-1"), false},
        {"E2", true, QString::number(workbookDay(2018, 11, 9)), true},
        // Before the first day a workbook counts, a date stays its text.
        {"F2", false, QStringLiteral("1899-01-01"), false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.reference);
        const WorkbookCell cell = cells.value(QString::fromLatin1(e.reference));
        EXPECT_EQ(cell.number, e.number);
        EXPECT_EQ(cell.value, e.value);
        EXPECT_EQ(cell.dated, e.dated);
    }

    const QString csv = dir.filePath(QStringLiteral("统计.csv"));
    ASSERT_EQ(SheetWriter::save(csv, header, rows), std::nullopt);
    // The file starts with a UTF-8 byte order mark and ends each line with CRLF. The number -1 is
    // written without a guarding quote.
    EXPECT_EQ(contents(csv),
              QByteArray("\xEF\xBB\xBF") + (header.join(u',') + QStringLiteral("\r\n013800000005,12345678901,1.5,-1,"
                                                                               "2018-11-09,1899-01-01\r\n"))
                                               .toUtf8());
}

TEST(SheetWriterTest, BothKindsOfFileGetTheUsersUmaskAndAReplacedFileKeepsItsPermissions)
{
    for (const char* name : {"表.xlsx", "表.csv"}) {
        for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
            SCOPED_TRACE(std::string(name) + " umask 0" + std::to_string(mask));
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromUtf8(name));
            {
                // The inner block ends the changed umask right after the save, before the mode is
                // read.
                const ScopedUmask umask(mask);
                ASSERT_EQ(SheetWriter::save(path, {QStringLiteral("旺旺名")}, {{QStringLiteral("tb")}}), std::nullopt);
            }
            // A new file gets 0666 less the umask: 022 gives 0644, 027 gives 0640 and 077 gives
            // 0600.
            EXPECT_EQ(fileMode(path), 0666u & ~unsigned(mask));
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_EQ(SheetWriter::save(path, {QStringLiteral("旺旺名")}, {}), std::nullopt);
        // 0640 differs from the 0644 a new file would get under a umask of 022, so there a
        // replacement that forgot the old mode would be noticed.
        ASSERT_TRUE(setFileMode(path, 0640));
        ASSERT_EQ(SheetWriter::save(path, {QStringLiteral("旺旺名")}, {{QStringLiteral("tb")}}), std::nullopt);
        EXPECT_EQ(fileMode(path), 0640u) << name;
        // Hidden entries are listed as well, so a temporary file left behind by the save would
        // make this fail.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QString::fromUtf8(name)});
    }
}

} // namespace
