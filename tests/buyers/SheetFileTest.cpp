/*
 * Checks that ordinary .xlsx and CSV files are read correctly and that their rows become the right
 * buyers. Some tests read sample files through SheetFile::read; others call the CSV parser or the
 * number formatter directly with small tables of input and result. Later tests carry rows on
 * through BuyerSheet, where headings are matched to fields and rows are sorted into buyers,
 * duplicates and refusals. The last one writes sheets with SheetWriter and reads them back.
 */
#include "buyers/SheetFile.h"

#include "buyers/BuyerSheet.h"
#include "buyers/CsvSheet.h"
#include "buyers/XlsxSheet.h"
#include "platform/SheetWriter.h"
#include "store/BuyerCodes.h"
#include "tests/buyers/SheetWorkbook.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using SheetWorkbook::numbers;
using SheetWorkbook::texts;

QString sheet(const char* name)
{
    return QStringLiteral(QUORVANE_SHEETS "/") + QString::fromUtf8(name);
}

TEST(SheetFileTest, AnXlsxWorkbookReadsSharedStringsNumbersInFullAndEmptyCells)
{
    const SheetFile::Read read = SheetFile::read(sheet("buyers.xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // Both names are listed although the rows of a single sheet are read, so a caller can pass one
    // of them back to read().
    EXPECT_EQ(read.sheets, (QStringList{QStringLiteral("鱼苗"), QStringLiteral("第二批")}));
    ASSERT_EQ(read.rows.size(), 11); // row 9 has no cell
    // From the missing row 9 on, the number is the index plus 2 instead of plus 1: index 10 is row
    // 12.
    ASSERT_EQ(read.rows[10].number(), 12);
    EXPECT_EQ(read.rows[0].value(0), QStringLiteral("旺旺"));
    EXPECT_EQ(read.rows[0].value(11), QStringLiteral("区/县"));
    const SheetFile::Row& first = read.rows[1];
    EXPECT_EQ(first.value(0), QStringLiteral("tb_a"));
    EXPECT_EQ(first.value(4), QStringLiteral("3"));
    EXPECT_EQ(first.value(7), QStringLiteral("25"));
    EXPECT_EQ(first.value(8), QStringLiteral("13800000005")); // never "1.38e+10"
    // QString() compares equal to an empty string, so this accepts either for a blank cell.
    EXPECT_EQ(read.rows[2].value(1), QString());              // an empty cell
    EXPECT_EQ(read.rows[2].value(2), QStringLiteral("7"));
    EXPECT_EQ(read.rows[10].value(7), QStringLiteral("40")); // 40.0
    EXPECT_EQ(read.rows[10].value(12), QStringLiteral("第一行\n第二行"));
}

TEST(SheetFileTest, AnotherSheetIsReadWhenChosenAndAMissingOneIsNamed)
{
    const SheetFile::Read second = SheetFile::read(sheet("buyers.xlsx"), QStringLiteral("第二批"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(texts(second.rows), (QList<QStringList>{{QStringLiteral("旺旺名"), QStringLiteral("微信号")},
                                                      {QStringLiteral("tb_x"), QStringLiteral("wx_x")}}));
    // An unknown name must fail and be repeated in the message, not fall back to another sheet.
    const SheetFile::Read missing = SheetFile::read(sheet("buyers.xlsx"), QStringLiteral("没有"));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("没有"))) << missing.error.toStdString();
}

TEST(SheetFileTest, InlineStringsRunsAndPowersOfTenRead)
{
    const SheetFile::Read read = SheetFile::read(sheet("inline.xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(numbers(read.rows), (QList<int>{1, 2, 4})); // row 3 the sheet leaves out
    // A blank between filled cells keeps its place as an empty text, so later columns do not
    // shift. Blanks after the last filled cell are not given: the last row has two texts, not
    // four.
    EXPECT_EQ(texts(read.rows),
              (QList<QStringList>{
                  {QStringLiteral("旺旺名"), QStringLiteral("手机号"), QString(), QStringLiteral("年龄")},
                  {QStringLiteral("tb_inline"), QStringLiteral("13800000005"), QString(), QStringLiteral("33")},
                  {QStringLiteral("tb_runs"), QStringLiteral("13700000000")}}));
}

TEST(SheetFileTest, Gb18030CsvWithQuotedCommasAndLineBreaksReads)
{
    // The call passes no encoding, so the reader has to find it from the bytes.
    const SheetFile::Read read = SheetFile::read(sheet("gb18030.csv"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows[0].value(0), QStringLiteral("旺旺名"));
    // Inside quotes a comma does not split the field, and the line break is kept as \r\n rather
    // than shortened to \n.
    EXPECT_EQ(read.rows[1].texts(),
              (QStringList{QStringLiteral("tb_gb"), QStringLiteral("wx_gb"), QStringLiteral("张三"),
                           QStringLiteral("岭南大道321号,二楼"), QStringLiteral("第一行\r\n第二行")}));
    EXPECT_EQ(read.rows[2].value(2), QStringLiteral("李\"小\"四"));
}

TEST(SheetFileTest, Utf8WithAndWithoutBomAndTabsRead)
{
    const SheetFile::Read tabs = SheetFile::read(sheet("utf8-bom.csv"));
    ASSERT_TRUE(tabs.ok());
    // This .csv file is separated by tabs, so the separator comes from the contents and not from
    // the file's extension.
    EXPECT_EQ(texts(tabs.rows),
              (QList<QStringList>{{QStringLiteral("旺旺名"), QStringLiteral("微信号"), QStringLiteral("性别")},
                                  {QStringLiteral("tb_u1"), QStringLiteral("wx_u1"), QStringLiteral("女")},
                                  {QStringLiteral("tb_u2"), QString(), QStringLiteral("男")}}));
    const SheetFile::Read plain = SheetFile::read(sheet("utf8.csv"));
    EXPECT_EQ(plain.rows.value(1).texts(), (QStringList{QStringLiteral("tb_plain"), QStringLiteral("13800000005")}));
}

TEST(SheetFileTest, CsvParsingCases)
{
    // Here numbers holds the line each row starts on, which differs from its position once a blank
    // line is skipped.
    struct Case {
        QString text;
        QList<QStringList> rows;
        QList<int> numbers;
    };
    // In the second-to-last case the blank line gives no row but is counted, so c,d is row 3. In
    // the last, a quote inside an unquoted field is plain text, and the empty field at the end is
    // dropped. With tabs in the line, a comma is plain text too.
    const Case cases[] = {
        {QStringLiteral("a,b\r\nc,d"), {{"a", "b"}, {"c", "d"}}, {1, 2}},
        {QStringLiteral("a,\"b,c\"\n"), {{"a", "b,c"}}, {1}},
        {QStringLiteral("\"x\"\"y\",\n"), {{"x\"y"}}, {1}},
        {QStringLiteral("a\tb,c\td\n"), {{"a", "b,c", "d"}}, {1}},
        {QStringLiteral("a,b\n\nc,d\n"), {{"a", "b"}, {"c", "d"}}, {1, 3}},
        {QStringLiteral("a,1\"2\n\"b\",\"\"\n"), {{"a", "1\"2"}, {"b"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Calling the parser directly leaves out files and encodings. The budget is built from the
        // length of the text, as the amount of memory allowed depends on the size of the input.
        const CsvSheet::Parsed parsed = CsvSheet::parse(c.text, SheetFile::Budget(c.text.size()));
        EXPECT_EQ(parsed.error, QString());
        EXPECT_EQ(texts(parsed.rows), c.rows);
        EXPECT_EQ(numbers(parsed.rows), c.numbers);
    }
}

TEST(SheetFileTest, NumbersReadWhole)
{
    // Results are plain decimals without an exponent: 1.5E-10 moves the point ten places and gives
    // nine zeros before 15. Needless zeros go, as in 40.0 and 007, and -0 loses its sign. The
    // 18-digit value must keep every digit, which a double could not. Text that is no number, or
    // is out of range like 1e+400, comes back unchanged.
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"1.3800000005E10", "13800000005"},
        {"25", "25"},
        {"2.5", "2.5"},
        {"-3", "-3"},
        {"40.0", "40"},
        {"12345678901234567", "12345678901234567"},
        {"440301199001011234", "440301199001011234"},
        {"4.40301199001011E+17", "440301199001011000"},
        {"1.5E-10", "0.00000000015"},
        {"-0", "0"},
        {"007", "7"},
        {"abc", "abc"},
        {"1e+400", "1e+400"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsxSheet::numberText(QString::fromLatin1(c.stored)), QString::fromLatin1(c.read)) << c.stored;
}

TEST(SheetFileTest, HeadersFindTheirFieldsByLabelAndVariant)
{
    using F = BuyerSheet::Field;
    const QStringList header{QStringLiteral("旺旺"), QStringLiteral("微信："), QStringLiteral("手机"),
                             QStringLiteral("地址"), QStringLiteral("备注"), QStringLiteral("其他"),
                             QStringLiteral(" 区/县 "), QStringLiteral("旺旺名")};
    // The mapping has one entry per column. A colon at the end or spaces around a heading do not
    // matter. 其他 matches no field, and the last column stays unmapped because the first already
    // has WangWang, so no field is filled from two columns.
    const BuyerSheet::Mapping m = BuyerSheet::guessMapping(header);
    EXPECT_EQ(m, (BuyerSheet::Mapping{F::WangWang, F::WeiXin, F::ShouJi, F::XiangXi, F::BeiZhu, std::nullopt, F::Qu,
                                      std::nullopt}));
    // header() and fieldOf() must undo each other for each field, or a heading taken from header()
    // would not be recognised on reading.
    for (F f : BuyerSheet::fields())
        EXPECT_EQ(BuyerSheet::fieldOf(BuyerSheet::header(f)), f);
}

TEST(SheetFileTest, RowsFollowTheRulesOfTheAddBuyerDialog)
{
    const SheetFile::Read read = SheetFile::read(sheet("buyers.xlsx"));
    ASSERT_TRUE(read.ok());
    CYuTang inPool;
    inPool.WangWang = QStringLiteral("tb_pool");
    // The account's id is 7, and a row refers to it by name.
    const WeiXinList accounts{{7, QStringLiteral("微信一")}};
    SheetFile::Rows rows = read.rows;
    // Row 13: its WeChat is a pool WangWang; row 14: its WangWang is row 2's but for
    // trailing spaces, which the database does not compare.
    rows << SheetFile::Row(13, {QStringLiteral("tb_h"), QStringLiteral("tb_pool")})
         << SheetFile::Row(14, {QStringLiteral("tb_a  ")});
    // The header row supplies the mapping and is also passed in with the rest; prepare() must not
    // report it as a buyer, duplicate or refusal.
    const BuyerSheet::Prepared p =
        BuyerSheet::prepare(rows, BuyerSheet::guessMapping(rows[0].texts()), YuTangList{inPool}, accounts);

    // Each of the twelve data rows lands in exactly one list: four buyers here, then four
    // duplicates (5, 8, 13, 14) and four refusals (4, 7, 10, 11).
    ASSERT_EQ(p.rowOf, (QList<int>{2, 3, 6, 12}));
    const CYuTang& a = p.buyers[0];
    EXPECT_EQ(a.WangWang.str(), QStringLiteral("tb_a"));
    EXPECT_EQ(a.XinYu, 7); // "2钻"
    // This is the id from accounts and has nothing to do with the 7 of XinYu above.
    EXPECT_EQ(a.WeiXinId, 7);
    EXPECT_EQ(a.AnQuan, 3);
    EXPECT_EQ(a.XingBie, 0);
    EXPECT_EQ(a.NianLing, 25);
    EXPECT_EQ(a.ShouJi.str(), QStringLiteral("13800000005"));
    EXPECT_EQ(a.Qu.str(), QStringLiteral("番禺区"));
    const CYuTang& b = p.buyers[1];
    EXPECT_EQ(b.XinYu, 7); // the number 7
    // An account name that is not in the list does not end up like this; row 10 is refused for
    // one.
    EXPECT_EQ(b.WeiXinId, BuyerCodes::kNoOwner);
    EXPECT_EQ(b.XingBie, 1);
    // This is row 6, shortened to 48 characters. It is still taken as a buyer, and the shortening
    // is reported separately in cuts.
    EXPECT_EQ(p.buyers[2].WangWang.str(), QString(48, QChar(u'长')));
    EXPECT_EQ(p.buyers[3].XinYu, 15);
    EXPECT_EQ(p.buyers[3].XingBie, 1);

    ASSERT_EQ(p.duplicates.size(), 4);
    EXPECT_EQ(p.duplicates[0].row, 5);
    EXPECT_EQ(p.duplicates[1].row, 8);
    EXPECT_EQ(p.duplicates[2].row, 13);
    EXPECT_EQ(p.duplicates[3].row, 14);
    EXPECT_EQ(p.duplicates[0].text, QStringLiteral("旺旺或者微信已存在"));
    ASSERT_EQ(p.refused.size(), 4);
    EXPECT_EQ(p.refused[0].row, 4);
    EXPECT_EQ(p.refused[0].text, QStringLiteral("旺旺名不能为空"));
    EXPECT_EQ(p.refused[1].row, 7);
    EXPECT_TRUE(p.refused[1].text.contains(QStringLiteral("9钻")));
    EXPECT_EQ(p.refused[2].row, 10);
    // The message has to repeat the value that was not accepted, so the user can find it in the
    // sheet.
    EXPECT_TRUE(p.refused[2].text.contains(QStringLiteral("不存在的微信")));
    EXPECT_EQ(p.refused[3].row, 11);
    EXPECT_EQ(p.refused[3].text, QStringLiteral("年龄必须是整数"));
    ASSERT_EQ(p.cuts.size(), 1);
    EXPECT_EQ(p.cuts[0].row, 6);
    EXPECT_EQ(p.cuts[0].text, QStringLiteral("旺旺不要超过字节"));
}

TEST(SheetFileTest, WrittenSheetsReadBackAsWritten)
{
    QTemporaryDir dir;
    const QStringList header = BuyerSheet::headerRow();
    // The values are picked for what a round trip can lose: a comma, quotes, a line break, blanks
    // in the middle and at the end, and a phone number whose leading 0 would vanish if it were
    // stored as a number.
    const QList<QStringList> rows{
        {QStringLiteral("tb_1"), QStringLiteral("wx,1"), QStringLiteral("2钻"), QString(), QStringLiteral("5"),
         QStringLiteral("张\"三\""), QStringLiteral("未知"), QStringLiteral("0"), QStringLiteral("013800000005"),
         QString(), QString(), QString(), QStringLiteral("一\n二"), QString()}};
    for (const char* name : {"out.xlsx", "out.csv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        // nullopt means the file was saved. Only the path differs between the two passes, so its
        // extension decides the format.
        ASSERT_EQ(SheetWriter::save(path, header, {SheetWriter::Row(rows[0].cbegin(), rows[0].cend())}), std::nullopt);
        const SheetFile::Read read = SheetFile::read(path);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        ASSERT_EQ(read.rows.size(), 2);
        EXPECT_EQ(read.rows[0].texts(), header);
        // Reading leaves off blank cells at the end of a row, and the sample ends in one, so the
        // texts are filled up to the header's length before they are compared.
        QStringList back = read.rows[1].texts();
        while (back.size() < header.size())
            back << QString();
        EXPECT_EQ(back, rows[0]);
    }
}

} // namespace
