/*
 * Imports buyers from spreadsheet and CSV files into an account, exports them again, and checks
 * the printed counts, the exit codes and the stored rows. SetUp() registers two accounts: the
 * tests import into zhang01, while li02 serves as the account that must stay untouched or that
 * receives the exported pool. The commands run in the test process and so share the global
 * g_nSortId with the setup, which is why it is reset around each test. buyersOf() reads the result
 * straight from the tables.
 */
#include "store/CShuJuKu.h"
#include "tests/admin/AdminFixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString sheet(const char* name)
{
    return QStringLiteral(QUORVANE_SHEETS "/") + QString::fromUtf8(name);
}

class BuyerTransferTest : public AdminTest {
protected:
    void SetUp() override
    {
        database.createSchema();
        for (const QString& account : {QStringLiteral("zhang01"), QStringLiteral("li02")}) {
            // Each account gets its own CShuJuKu. Login() comes before AddWeiXin(), whose
            // arguments do not name an account. A failed ASSERT here ends SetUp(), and the test
            // body is then not run.
            CShuJuKu db(database.settings());
            ASSERT_EQ(db.Register(account, QStringLiteral("Secret1"), QStringLiteral("张三"),
                                  QStringLiteral("13800000000"), QStringLiteral("1234"), QStringLiteral("问"),
                                  QStringLiteral("答")),
                      CShuJuKu::kRegistered);
            ASSERT_EQ(db.Login(account, QStringLiteral("Secret1")), CShuJuKu::kLoggedIn);
            ASSERT_EQ(db.AddWeiXin(QStringLiteral("微信一")), 1);
        }
        // Nothing the logins may have left here must reach the command, which has to find its
        // account by the name in its arguments.
        g_nSortId = 0;
    }
    void TearDown() override { g_nSortId = 0; }

    // The account's WangWang names in order of YuTangId, joined with commas, so one comparison
    // covers content and order. An account without buyers gives an empty string.
    QString buyersOf(const QString& account)
    {
        return sql(QStringLiteral("SELECT y.WangWang FROM YuTang y JOIN YongHu u ON u.SortId = y.SortId "
                                  "WHERE u.ZhangHao = ? ORDER BY y.YuTangId"),
                   {account})
            .join(u',');
    }
};

TEST_P(BuyerTransferTest, ImportBuyersPrintsTheCountsAndEveryRowNotStored)
{
    const Result r = admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), sheet("buyers.xlsx")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The counts add up to ten rows, 4 + 2 + 4. Of the rows looked for below, row 4 has an empty
    // name, row 5 is one that already exists and row 11 has an age that is not a whole number; row
    // 6 is reported as cut, not as left out.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("stored 4, duplicate 2, refused 4\n"))) << r.out.toStdString();
    for (const QString& line : {QStringLiteral("row 4 not stored: 旺旺名不能为空"),
                                QStringLiteral("row 5 not stored: 旺旺或者微信已存在"),
                                QStringLiteral("row 11 not stored: 年龄必须是整数"),
                                QStringLiteral("row 6 cut: 旺旺不要超过字节")})
        EXPECT_TRUE(r.out.contains(line)) << line.toStdString() << "\n" << r.out.toStdString();
    // The import must not spill over into the other account.
    EXPECT_EQ(buyersOf(QStringLiteral("li02")), QString());
    EXPECT_TRUE(buyersOf(QStringLiteral("zhang01")).startsWith(QStringLiteral("tb_a,tb_b,")));

    // The same file again, but with another of its sheets named: zero duplicates shows that the
    // rows of the first import were not read a second time.
    const Result second = admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), sheet("buyers.xlsx"),
                                 QStringLiteral("--sheet"), QStringLiteral("第二批")});
    ASSERT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.startsWith(QStringLiteral("stored 1, duplicate 0, refused 0\n")));
}

TEST_P(BuyerTransferTest, ExitCodesSayWhatFailed)
{
    // An unknown account and a missing file argument are refused with 2; a file that does not
    // exist is a failure, 1.
    EXPECT_EQ(admin({QStringLiteral("import-buyers"), QStringLiteral("nobody"), sheet("buyers.xlsx")}).code, 2);
    EXPECT_EQ(admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01")}).code, 2);
    EXPECT_EQ(admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), sheet("missing.xlsx")}).code, 1);
    // A CSV file whose header names no WangWang column.
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.csv")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("a,b\n1,2\n");
    // Closing writes the buffered bytes to disk; the command opens the file by name and might
    // otherwise find it empty.
    bad.close();
    const Result r = admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), bad.fileName()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("旺旺名"))) << r.err.toStdString();
    // None of the four failed imports may leave a buyer behind.
    EXPECT_EQ(buyersOf(QStringLiteral("zhang01")), QString());
}

TEST_P(BuyerTransferTest, AnExportedPoolImportsIntoAnotherAccountUnchanged)
{
    // Fills the pool from both kinds of file. The first import stores 4 buyers and the export
    // below counts 6, so the CSV file adds 2.
    ASSERT_EQ(admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), sheet("buyers.xlsx")}).code, 0);
    ASSERT_EQ(admin({QStringLiteral("import-buyers"), QStringLiteral("zhang01"), sheet("gb18030.csv")}).code, 0);
    QTemporaryDir dir;
    for (const char* name : {"pool.xlsx", "pool.csv"}) {
        SCOPED_TRACE(name);
        // Empties li02 for each format: in the second round the six buyers of the first would
        // still be there and be counted as duplicates instead of stored.
        sql(QStringLiteral("DELETE FROM YuTang WHERE SortId = (SELECT SortId FROM YongHu WHERE ZhangHao = 'li02')"));
        const QString first = dir.filePath(QStringLiteral("first-") + QString::fromLatin1(name));
        const QString second = dir.filePath(QStringLiteral("second-") + QString::fromLatin1(name));
        const Result out = admin({QStringLiteral("export-buyers"), QStringLiteral("zhang01"), first});
        ASSERT_EQ(out.code, 0) << out.err.toStdString();
        EXPECT_TRUE(out.out.contains(QStringLiteral("exported 6 buyers"))) << out.out.toStdString();
        const Result in = admin({QStringLiteral("import-buyers"), QStringLiteral("li02"), first});
        ASSERT_EQ(in.code, 0) << in.err.toStdString();
        EXPECT_EQ(in.out, QStringLiteral("stored 6, duplicate 0, refused 0\n"));
        ASSERT_EQ(admin({QStringLiteral("export-buyers"), QStringLiteral("li02"), second}).code, 0);
        EXPECT_EQ(buyersOf(QStringLiteral("li02")), buyersOf(QStringLiteral("zhang01")));
        // Only the CSV files are compared byte for byte; an xlsx file is a zip archive, whose
        // bytes can differ for equal cells. The three bytes looked for first are the UTF-8 byte
        // order mark, by which spreadsheet programs recognise the encoding.
        if (QString::fromLatin1(name).endsWith(QLatin1String(".csv"))) {
            QFile a(first), b(second);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray bytes = a.readAll();
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
            EXPECT_EQ(bytes, b.readAll());
        }
    }
}

QUORVANE_ON_EVERY_BACKEND(BuyerTransferTest);

} // namespace
