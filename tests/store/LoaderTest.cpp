/*
 * Exercises the loading of an account's rows into the collections of a CShuJuKu. The tests store
 * rows through the program's own writes, or by plain SQL where the program would not write them,
 * then call LoadAll and compare the collections, failedTable() and the messages the prompter
 * recorded. Tables are read in a fixed order and a failure ends the load, so what came before it
 * stays filled and what comes after stays empty. RecordReader is also tested alone on a
 * handwritten query, and LoadHandOver alone on collections set by hand.
 */
#include "store/LoadHandOver.h"
#include "store/RecordReader.h"
#include "store/Statement.h"
#include "tests/support/OperationsFixture.h"

namespace {

class LoaderTest : public OperationsTest {
protected:
    // Adds shops named prefix1..prefixN for the logged-in account; returns their ids.
    QList<qint32> addShops(int n, const QString& prefix = QStringLiteral("店"))
    {
        QList<qint32> ids;
        CShuJuKu db;
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(db.AddDianPu(prefix + QString::number(i)), 1);
            // AddDianPu returns 1 for success and not the new id, so the id is taken from the
            // entry the window received last.
            ids << mainWindow.first<CDianPu>(mainWindow.entries().size() - 1).DianPuId;
        }
        return ids;
    }

    // A load of the shops on db fails at its view of them, and leaves nothing half done on
    // the connection: the next write and read on it work.
    void expectShopsFailedAndConnectionFree(CShuJuKu& db)
    {
        db.LoadAll();
        // Rows read before the failure must not show up: a table is handed over whole or not at
        // all.
        EXPECT_TRUE(db.account.arrDianPu.isEmpty());
        EXPECT_EQ(db.failedTable(), QStringLiteral("DianPu"));
        // Expects exactly one message, so a caller must not have caused another before.
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_FALSE(prompter.shown()[0].isEmpty());

        // Uses the same connection on purpose. A result still open or a transaction left in its
        // failed state would show here, in the write or in the read after it.
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
        db.LoadWeiXin();
        ASSERT_EQ(db.account.arrWeiXin.size(), 1);
        EXPECT_EQ(db.account.arrWeiXin[0].WeiXin.str(), QStringLiteral("小号"));
    }
};

TEST_P(LoaderTest, AnAccountWithoutRowsLoadsEmptyAndSilently)
{
    CShuJuKu db;
    EXPECT_EQ(db.LoadAll(), 0);
    EXPECT_TRUE(db.account.arrDianPu.isEmpty() && db.account.arrYuTang.isEmpty() && db.account.arrHuoHao.isEmpty() &&
                db.account.arrGuanJianZi.isEmpty() && db.account.arrWeiXin.isEmpty() &&
                db.account.arrDuanYu.isEmpty() && db.account.arrFenZu.isEmpty());
    // Tasks are kept as one list for each shop position, so emptiness has to be checked list by
    // list.
    for (const RenWuList& tasks : db.account.arrRenWu)
        EXPECT_TRUE(tasks.isEmpty());
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(db.failedTable(), std::nullopt);
}

TEST_P(LoaderTest, LoadsOnlyTheAccountsOwnRowsInIdOrderOnce)
{
    // The other account's shops are stored first and take the lower ids, so a load that ignored
    // the account would put them at the front.
    asOther([this] { return addShops(2, QStringLiteral("别人的店")); });
    const QList<qint32> shops = addShops(3);
    {
        CShuJuKu db;
        // The names are stored in neither ascending nor descending order. Finding c first and b
        // last below shows that the rows come by id and not by name.
        for (const QString& w : {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")})
            ASSERT_EQ(db.AddYuTang(buyer(w)), 1);
        asOther([&] { return db.AddYuTang(buyer(QStringLiteral("a"))); });
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
        ASSERT_EQ(db.AddFenZu(QStringLiteral("分组")), 1);
        ASSERT_EQ(db.AddHuoHao(item(shops[0], QStringLiteral("H1"))), 1);
    }

    CShuJuKu db;
    db.LoadAll();
    // The second load has to replace the first. If it appended, there would be six shops instead
    // of three.
    db.LoadAll();
    ASSERT_EQ(db.account.arrDianPu.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db.account.arrDianPu[i].DianPuId, shops[i]);
        EXPECT_EQ(db.account.arrDianPu[i].DianPu, QStringLiteral("店%1").arg(i + 1));
    }
    ASSERT_EQ(db.account.arrYuTang.size(), 3);
    EXPECT_EQ(db.account.arrYuTang[0].WangWang, QStringLiteral("c"));
    EXPECT_EQ(db.account.arrYuTang[2].WangWang, QStringLiteral("b"));
    EXPECT_TRUE(db.account.arrYuTang[0].XiangXi == QStringLiteral("科技园科苑路 15 号"));
    EXPECT_LT(db.account.arrYuTang[0].YuTangId, db.account.arrYuTang[1].YuTangId);
    EXPECT_EQ(db.account.arrWeiXin.size(), 1);
    EXPECT_EQ(db.account.arrFenZu.size(), 1);
    EXPECT_EQ(db.account.arrHuoHao.size(), 1);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(LoaderTest, TasksGoToTheCollectionOfTheirShopPosition)
{
    const QList<qint32> shops = addShops(3);
    for (int day = 1; day <= 2; ++day) {
        // Stored in the order third, first, second shop, so a task's place in storage does not
        // match its shop's position.
        for (qint32 shop : {shops[2], shops[0], shops[1]})
            storeStraight(task(shop, 1, 2018, 1, day));
    }
    // Two rows that must reach no list: a task whose shop the account does not have, and another
    // account's task that names this account's first shop. Either one would raise a size above 2.
    storeStraight(task(999999, 1, 2018, 1, 1));
    storeStraight(task(shops[0], 1, 2018, 1, 1), kOther);
    CShuJuKu db;
    db.LoadAll();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(db.account.arrRenWu[k].size(), 2);
        EXPECT_EQ(db.account.arrRenWu[k][0].DianPuId, shops[k]);
        EXPECT_EQ(db.account.arrRenWu[k][0].Ri, 1);
        EXPECT_EQ(db.account.arrRenWu[k][1].Ri, 2);
    }
    for (int k = 3; k < kShopPositions; ++k)
        EXPECT_TRUE(db.account.arrRenWu[k].isEmpty());
}

TEST_P(LoaderTest, TasksOfShopsBeyondTheTenthAreNamedNotLoaded)
{
    // Only another tool can have stored an eleventh shop.
    QList<qint32> shops = addShops(10);
    CDianPu eleventh;
    eleventh.DianPu = QStringLiteral("店11");
    shops << storeStraight(eleventh);
    for (qint32 shop : shops)
        storeStraight(task(shop, 1, 2018, 1, 1));
    CShuJuKu db;
    db.LoadAll();
    // The eleventh shop itself is loaded; only its tasks have no position to go to.
    EXPECT_EQ(db.account.arrDianPu.size(), 11);
    for (int k = 0; k < kShopPositions; ++k) {
        ASSERT_EQ(db.account.arrRenWu[k].size(), 1);
        EXPECT_EQ(db.account.arrRenWu[k][0].DianPuId, shops[k]);
    }
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("店铺超过10个,以下店铺的任务没有加载:店11")});
    // Leaving the tasks out of the load does not touch the stored rows, so all eleven are still
    // there.
    EXPECT_EQ(count(QStringLiteral("RenWu"), kOwner), 11);
}

TEST_P(LoaderTest, AFailedQueryIsReportedNamesItsTableAndEndsTheLoad)
{
    addShops(1);
    ASSERT_EQ(CShuJuKu().AddWeiXin(QStringLiteral("小号")), 1);
    // HuoHao is the third table read, after DianPu and YuTang and before WeiXin. The shop and the
    // weixin stored above make the two sides of the failure visible: one collection filled, the
    // other empty though a row exists.
    sql(QStringLiteral("DROP TABLE HuoHao"));
    CShuJuKu db;
    db.LoadAll();
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_FALSE(prompter.shown()[0].isEmpty());
    EXPECT_EQ(db.failedTable(), QStringLiteral("HuoHao"));
    EXPECT_TRUE(db.account.arrHuoHao.isEmpty());
    EXPECT_EQ(db.account.arrDianPu.size(), 1);
    EXPECT_TRUE(db.account.arrWeiXin.isEmpty()); // read after the items, so not read at all
}

TEST_P(LoaderTest, ARowThatFailsWhileTheRowsAreReadIsReportedAndNothingOfItsTableHandedOver)
{
    addShops(3);
    // The shops become a view whose third row fails only when it is read: the rows come in
    // id order without a sort, so the first two have been handed out by then.
    sql(QStringLiteral("ALTER TABLE DianPu RENAME TO DianPuRows"));
    // Both views rely on the shops having the ids 1 to 3. Each backend needs its own expression
    // that passes when the view is created and fails only when the third row is computed.
    if (GetParam() == Backend::Postgres) {
        // The divisor is written with the column so that it is 0 only at run time and cannot be
        // worked out beforehand. OFFSET 0 keeps PostgreSQL from merging the subquery into the
        // outer query, which preserves its order.
        sql(QStringLiteral("CREATE VIEW DianPu AS SELECT DianPuId, SortId, CASE WHEN DianPuId < 3 THEN DianPu ELSE "
                           "(DianPu || 1 / (DianPuId - DianPuId))::bpchar END AS DianPu FROM (SELECT * FROM "
                           "DianPuRows ORDER BY DianPuId OFFSET 0) AS ordered"));
    } else {
        // With this index SQLite could find the account's rows by name order and would then have
        // to sort them by id, computing the third row before handing out the first. Without it the
        // table is walked in id order.
        sql(QStringLiteral("DROP INDEX DianPu_SortId_DianPu"));
        sql(QStringLiteral("CREATE VIEW DianPu AS SELECT DianPuId, SortId, CASE WHEN DianPuId < 3 THEN DianPu ELSE "
                           "json('not json') END AS DianPu FROM DianPuRows"));
    }
    CShuJuKu db;
    expectShopsFailedAndConnectionFree(db);
}

TEST_P(LoaderTest, AColumnTheServerSendsWiderThanAnIntegerFailsItsTableAndLeavesTheConnectionFree)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite hands every integer over at any width";
    // The ids are 1 and 2, and the view turns the second into 4294967298. Cut to 32 bits that
    // would be 2 again, a believable id, so a silent wrap would go unnoticed without this test.
    addShops(2);
    sql(QStringLiteral("ALTER TABLE DianPu RENAME TO DianPuRows"));
    // The second shop's id needs more than 32 bits; the first shop is read before it.
    sql(QStringLiteral("CREATE VIEW DianPu AS SELECT CASE WHEN DianPuId < 2 THEN CAST(DianPuId AS BIGINT) "
                       "ELSE 4294967296 + DianPuId END AS DianPuId, SortId, DianPu FROM DianPuRows"));
    CShuJuKu db;
    expectShopsFailedAndConnectionFree(db);
}

TEST_P(LoaderTest, ATextTheServerSendsWhereAnIntegerBelongsFailsItsTable)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite hands over whatever a column holds";
    addShops(2);
    sql(QStringLiteral("ALTER TABLE DianPu RENAME TO DianPuRows"));
    // The ids arrive as 1x and 2x in a text column, so here already the first row cannot be read.
    sql(QStringLiteral("CREATE VIEW DianPu AS SELECT CAST(DianPuId AS text) || 'x' AS DianPuId, SortId, DianPu "
                       "FROM DianPuRows"));
    CShuJuKu db;
    expectShopsFailedAndConnectionFree(db);
}

TEST_P(LoaderTest, NullReadsAsTheDefaultAndLongTextIsCut)
{
    CShuJuKu db;
    // The aliases are spelled in other cases than the fields and stand in a different order from
    // the usual one, so the reader has to match columns by name without regard to case.
    Statement statement(db.connection(),
                        QStringLiteral("SELECT NULL AS dianpu, 5 AS DIANPUID UNION ALL SELECT ?, NULL"),
                        {QString(30, u'长')});
    ASSERT_TRUE(statement.exec()) << statement.description().toStdString();
    QSqlQuery& query = statement.query();
    // Built once from the query before the first next() and then used for both rows.
    const RecordReader<CDianPu> reader(query);
    ASSERT_TRUE(query.next());
    const CDianPu nullName = reader.read(query);
    EXPECT_EQ(nullName.DianPuId, 5);
    EXPECT_TRUE(nullName.DianPu.isEmpty());
    ASSERT_TRUE(query.next());
    const CDianPu longName = reader.read(query);
    // A null id becomes -1, the field's default, and not 0.
    EXPECT_EQ(longName.DianPuId, -1);
    // The name field holds 21 code units, so 21 of the 30 characters remain.
    EXPECT_EQ(longName.DianPu.str(), QString(21, u'长'));
}

TEST_P(LoaderTest, ProgressNamesEachTableInTurnAndCountsTheAccountsRowsToTheLast)
{
    asOther([this] { return addShops(3, QStringLiteral("别人的店")); });
    const QList<qint32> shops = addShops(2);
    {
        CShuJuKu db;
        // More than a hundred rows, so some of them do not move the whole percent and must not
        // cause a report.
        for (int i = 0; i < 150; ++i)
            ASSERT_EQ(db.AddYuTang(buyer(QStringLiteral("b%1").arg(i))), 1);
        for (int day = 1; day <= 3; ++day)
            storeStraight(task(shops[1], 1, 2018, 1, day));
        ASSERT_EQ(db.AddWeiXin(QStringLiteral("小号")), 1);
    }
    // Shops, buyers, tasks and weixin make 156. The other account's three shops must not enter the
    // total.
    constexpr qint64 kOwnRows = 2 + 150 + 3 + 1;

    QList<LoadProgress> reports;
    CShuJuKu db;
    db.LoadAll([&](const LoadProgress& p) { reports << p; });

    QStringList tables;
    for (const LoadProgress& p : reports) {
        // Collapses successive reports on one table into a single name. Tables without rows, such
        // as HuoHao here, still have to appear in the list.
        if (tables.isEmpty() || tables.last() != p.table)
            tables << p.table;
        EXPECT_EQ(p.rowsTotal, kOwnRows);
    }
    EXPECT_EQ(tables, QStringList({"DianPu", "YuTang", "HuoHao", "GuanJianZi", "RenWu", "WeiXin", "DuanYu", "FenZu"}));
    for (qsizetype i = 1; i < reports.size(); ++i)
        EXPECT_GE(reports[i].percent(), reports[i - 1].percent());
    // Each whole percent once, plus one report as each table (and each shop's tasks) begins.
    EXPECT_LE(reports.size(), 100 + 8 + shops.size());
    ASSERT_FALSE(reports.isEmpty());
    // FenZu comes last and is empty, yet the final report must carry the full 156 rows.
    EXPECT_EQ(reports.last().rowsRead, kOwnRows);
    EXPECT_EQ(reports.last().percent(), 100);
}

TEST_P(LoaderTest, LoadedTextsAreWhatTheRowsHoldAndTheCopiesStillChangeTheirRows)
{
    const QString emoji = QStringLiteral("😀"); // two UTF-16 code units
    CYuTang stored = buyer(QStringLiteral("tb_全"));
    // 99 characters and the two units of the emoji make 101.
    stored.XiangXi = QString(99, u'路') + emoji; // fills the field to its last code unit
    stored.BeiZhu = QString();
    storeStraight(stored);
    // A shop name past its field, as only another tool could store: the copy keeps what
    // fits, and never half of the emoji the cut would split.
    sql(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {kOwner, QString(20, u'店') + emoji});

    CShuJuKu db;
    db.LoadAll();
    ASSERT_EQ(db.account.arrYuTang.size(), 1);
    const CYuTang loaded = db.account.arrYuTang[0];
    EXPECT_EQ(loaded.WangWang.str(), QStringLiteral("tb_全"));
    EXPECT_EQ(loaded.XiangXi.str(), stored.XiangXi.str());
    EXPECT_TRUE(loaded.BeiZhu.isEmpty());
    ASSERT_EQ(db.account.arrDianPu.size(), 1);
    // The stored name is 20 + 2 = 22 units long and the field takes 21. Cutting there would keep
    // the first half of the emoji, so the copy ends after 20.
    EXPECT_EQ(db.account.arrDianPu[0].DianPu.str(), QString(20, u'店'));

    // The loaded copy holds exactly what the row holds, so changes made from it find the row.
    CYuTang now = loaded;
    now.BeiZhu = QStringLiteral("改过");
    EXPECT_EQ(CShuJuKu().UpdateYuTang(loaded, now), CShuJuKu::kDone);
    EXPECT_EQ(CShuJuKu().DeleteYuTang(now), CShuJuKu::kDone);
    EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 0);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

QUORVANE_ON_EVERY_BACKEND(LoaderTest);

TEST(LoadHandOverTest, ALoadAgainReplacesEveryTaskPosition)
{
    RecordingPrompter prompter;
    TestDatabase database(Backend::Sqlite);
    database.makeCurrent();
    CShuJuKu db; // nothing is read: the collections are set by hand
    db.account.arrDianPu = DianPuList(3);
    db.account.arrRenWu[2] = {Sample::task(3, 1, 2024, 1, 1)};
    DianPuList shops;
    RenWuLists tasks;
    LoadHandOver handOver;
    // keep stores pointers to the two destinations, so shops and tasks must live as long as
    // handOver is used. The second hand-over below writes to them without another keep.
    handOver.keep(LoadHandOver::Kind::RenWu, {.dianPu = &shops, .renWu = &tasks});
    handOver.handOver(db.account);
    ASSERT_EQ(tasks[2].size(), 1);

    db.account.arrDianPu = DianPuList(2); // the third shop is gone by the second load
    // With two shops left, position 2 belongs to none. It has to be overwritten all the same, or
    // the task of the vanished shop would stay in the list.
    handOver.handOver(db.account);
    EXPECT_TRUE(tasks[2].isEmpty());
}

} // namespace
