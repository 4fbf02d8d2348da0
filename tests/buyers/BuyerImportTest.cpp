/*
 * Tests the import of buyers from sheet files into the database. A sheet is read into rows, its
 * header row is mapped to fields, and prepare() sorts the rows into buyers, duplicates, refusals
 * and cuts against a given pool. store() then writes the buyers batch by batch, reporting progress
 * after each and checking again for duplicates. The tests compare its outcome with the rows in the
 * database and with the change messages in recorder.
 */
#include "buyers/BuyerImport.h"
#include "buyers/BuyerSheet.h"
#include "buyers/SheetFile.h"
#include "platform/SheetWriter.h"
#include "store/ChangeLogTail.h"
#include "store/PostgresRows.h"
#include "tests/support/OperationsFixture.h"

#include <QTemporaryDir>

namespace {

QString sheet(const char* name)
{
    return QStringLiteral(QUORVANE_SHEETS "/") + QString::fromUtf8(name);
}

class BuyerImportTest : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("微信一")), 1);
        // Adding the WeChat account sends a change of its own. It is dropped here so that the
        // entries counted later come from the import alone.
        recorder.clear();
    }

    BuyerSheet::Prepared prepared(const char* name, const YuTangList& pool = {})
    {
        const SheetFile::Read read = SheetFile::read(sheet(name));
        EXPECT_TRUE(read.ok()) << read.error.toStdString();
        return BuyerSheet::prepare(read.rows, BuyerSheet::guessMapping(read.rows.value(0).texts()), pool, weiXin());
    }

    WeiXinList weiXin()
    {
        CShuJuKu db;
        db.LoadWeiXin();
        return db.account.arrWeiXin;
    }

    // Loads through a new CShuJuKu each time, so the result is what the database holds now, not
    // what an importing object remembers.
    YuTangList pool()
    {
        CShuJuKu db;
        db.LoadYuTang();
        return db.account.arrYuTang;
    }

    RecordingMainWindow recorder;
};

TEST_P(BuyerImportTest, EachBatchIsOneTransactionAndOneChange)
{
    const BuyerSheet::Prepared sheetRows = prepared("buyers.xlsx");
    ASSERT_EQ(sheetRows.buyers.size(), 4);
    CShuJuKu db;
    QList<qsizetype> told;
    // Four buyers in batches of two: progress is told at 2 and at 4, and two changes go out with
    // two buyers each.
    const BuyerImport::Outcome outcome = BuyerImport::store(
        db.connection(), sheetRows,
        [&](qsizetype done, qsizetype total) {
            EXPECT_EQ(total, 4);
            told << done;
            return true;
        },
        2);
    EXPECT_TRUE(outcome.complete()) << outcome.failure.toStdString();
    EXPECT_EQ(outcome.stored, 4);
    EXPECT_EQ(told, (QList<qsizetype>{2, 4}));
    ASSERT_EQ(recorder.entries().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(recorder.entries()[i].message, WM_YUTANG_ADD_BATCH);
        EXPECT_EQ(recorder.first<YuTangList>(i).size(), 2);
    }
    const YuTangList stored = pool();
    ASSERT_EQ(stored.size(), 4);
    // The two changes joined together must equal the stored rows, in the same order.
    EXPECT_EQ(recorder.first<YuTangList>(0) + recorder.first<YuTangList>(1), stored);
    EXPECT_EQ(stored[0].WangWang.str(), QStringLiteral("tb_a"));
    EXPECT_EQ(stored[0].ShouJi.str(), QStringLiteral("13800000005"));
    EXPECT_EQ(stored[0].WeiXinId, weiXin().value(0).WeiXinId);
    EXPECT_EQ(stored[0].XinYu, 7);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOther), 0);
    ASSERT_EQ(outcome.cuts.size(), 1);
    EXPECT_EQ(outcome.cuts[0].row, 6);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();

    // Imported again: every row is now a duplicate of the pool.
    const BuyerSheet::Prepared again = prepared("buyers.xlsx", stored);
    EXPECT_TRUE(again.buyers.isEmpty());
    // The four buyers just stored, and the two rows that were already duplicates within the sheet.
    EXPECT_EQ(again.duplicates.size(), 6);
}

TEST_P(BuyerImportTest, ACancelLeavesWholeBatchesAndSaysHowManyWereStored)
{
    CShuJuKu db;
    const BuyerImport::Outcome outcome =
        BuyerImport::store(db.connection(), prepared("buyers.xlsx"), [](qsizetype, qsizetype) { return false; }, 3);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.stored, 3);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 3);
    EXPECT_EQ(recorder.entries().size(), 1u);
    EXPECT_TRUE(BuyerImport::report(outcome).contains(QStringLiteral("已导入的 3 条保留")));
}

TEST_P(BuyerImportTest, AFailedBatchLeavesTheBatchesBeforeIt)
{
    CShuJuKu db;
    const BuyerImport::Outcome outcome = BuyerImport::store(
        db.connection(), prepared("buyers.xlsx"),
        [&](qsizetype, qsizetype) {
            // Progress is reported once a batch is stored, so the table disappears between the
            // first batch and the second, and only the second fails.
            sql(QStringLiteral("ALTER TABLE YuTang RENAME TO YuTangAway"));
            return true;
        },
        3);
    // The table gets its name back so that the rows can be counted.
    sql(QStringLiteral("ALTER TABLE YuTangAway RENAME TO YuTang"));
    EXPECT_FALSE(outcome.failure.isEmpty());
    EXPECT_EQ(outcome.stored, 3);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 3);
    EXPECT_EQ(recorder.entries().size(), 1u);
}

TEST_P(BuyerImportTest, ABuyerAnotherClientStoredMeanwhileIsADuplicate)
{
    const BuyerSheet::Prepared sheetRows = prepared("buyers.xlsx");
    CYuTang elsewhere;
    // Stored after the sheet was prepared, so only the check inside store() can find it. It
    // matches row 12 by WeChat number, adding a third duplicate to the two found within the sheet.
    elsewhere.WangWang = QStringLiteral("wx_g"); // the WeChat number of row 12
    storeStraight(elsewhere);
    CShuJuKu db;
    const BuyerImport::Outcome outcome = BuyerImport::store(db.connection(), sheetRows);
    EXPECT_EQ(outcome.stored, 3);
    ASSERT_EQ(outcome.duplicates.size(), 3);
    EXPECT_EQ(outcome.duplicates[2].row, 12);
    // Three imported buyers and the one stored elsewhere.
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 4);
}

// The database takes "tb_a " for "tb_a", and so does the import, whether "tb_a" was in
// the pool the sheet was checked against or another client stored it meanwhile.
TEST_P(BuyerImportTest, AWangWangThatDiffersOnlyInTrailingSpacesIsADuplicate)
{
    CYuTang inPool;
    inPool.WangWang = QStringLiteral("tb_a");
    storeStraight(inPool);
    const SheetFile::Rows rows{SheetFile::Row(1, {QStringLiteral("旺旺名"), QStringLiteral("微信号")}),
                               SheetFile::Row(2, {QStringLiteral("tb_a  ")}),
                               SheetFile::Row(3, {QStringLiteral("tb_b"), QStringLiteral("tb_a ")}),
                               SheetFile::Row(4, {QStringLiteral("tb_c")})};
    const BuyerSheet::Mapping mapping = BuyerSheet::guessMapping(rows[0].texts());
    // Row 2 matches by its WangWang and row 3 by its WeChat number, both only when trailing spaces
    // are ignored.
    EXPECT_EQ(BuyerSheet::prepare(rows, mapping, pool(), weiXin()).duplicates.size(), 2);

    CShuJuKu db;
    const BuyerImport::Outcome outcome =
        BuyerImport::store(db.connection(), BuyerSheet::prepare(rows, mapping, {}, {}));
    EXPECT_EQ(outcome.stored, 1);
    ASSERT_EQ(outcome.duplicates.size(), 2);
    EXPECT_EQ(outcome.duplicates[0].row, 2);
    EXPECT_EQ(outcome.duplicates[1].row, 3);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 2);
}

TEST_P(BuyerImportTest, AnExportedPoolImportsAgainUnchanged)
{
    CShuJuKu db;
    ASSERT_EQ(BuyerImport::store(db.connection(), prepared("buyers.xlsx")).stored, 4);
    ASSERT_EQ(BuyerImport::store(db.connection(), prepared("gb18030.csv")).stored, 2);
    // Texts a spreadsheet would run, which the CSV keeps behind a quote.
    CYuTang formulaLike = buyer(QStringLiteral("=tb_formula"));
    formulaLike.XingMing = QStringLiteral("@张三");
    // This text starts with a quote of its own, so reading the CSV must remove only a quote that
    // the export added.
    formulaLike.XiangXi = QStringLiteral("'+86 路");
    formulaLike.BeiZhu = QStringLiteral("=HYPERLINK(\"http://x\")");
    ASSERT_EQ(db.AddYuTang(formulaLike), 1);
    const YuTangList original = pool();
    QList<SheetWriter::Row> rows;
    for (const CYuTang& b : original)
        rows << BuyerSheet::rowOf(b, weiXin());
    QTemporaryDir dir;
    for (const char* name : {"pool.xlsx", "pool.csv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_EQ(SheetWriter::save(path, BuyerSheet::headerRow(), rows), std::nullopt);
        // The buyers are deleted before each import, or every row would be a duplicate. The
        // expected values remain in original, which was loaded earlier.
        sql(QStringLiteral("DELETE FROM YuTang WHERE SortId = ?"), {kOwner});
        const SheetFile::Read read = SheetFile::read(path);
        const BuyerSheet::Prepared again =
            BuyerSheet::prepare(read.rows, BuyerSheet::guessMapping(read.rows.value(0).texts()), {}, weiXin());
        EXPECT_TRUE(again.refused.isEmpty() && again.duplicates.isEmpty() && again.cuts.isEmpty());
        ASSERT_EQ(BuyerImport::store(db.connection(), again).stored, original.size());
        const YuTangList back = pool();
        ASSERT_EQ(back.size(), original.size());
        for (qsizetype i = 0; i < back.size(); ++i) {
            CYuTang expected = original[i];
            // Rows stored again get new ids, so the id is taken over before everything else is
            // compared.
            expected.YuTangId = back[i].YuTangId;
            EXPECT_TRUE(back[i] == expected && back[i].XinYu == expected.XinYu) << i;
        }
    }
}

TEST_P(BuyerImportTest, ABatchIsLoggedAsItsRangeAndReadByOtherClientsFromThere)
{
    // Only the Postgres backend is shared by several clients, so only there is a change log read.
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "clients of the embedded database are alone";
    CShuJuKu db;
    ASSERT_EQ(BuyerImport::store(db.connection(), prepared("buyers.xlsx")).stored, 4);
    // No batch size is given, and all four buyers arrive in the first change.
    const YuTangList stored = recorder.first<YuTangList>(0);
    const std::optional<ChangeLogTail::Tail> tail = ChangeLogTail::read(
        postgresHandle(db.connection().database()), kOwner, 0, 1000, QStringLiteral("another client"));
    ASSERT_TRUE(tail && !tail->changes.empty());
    // The last change in the log must give another client the same buyers that this client
    // announced itself.
    EXPECT_EQ(std::get<BuyersNow>(tail->changes.back().state).buyers, stored);
}

QUORVANE_ON_EVERY_BACKEND(BuyerImportTest);

} // namespace
