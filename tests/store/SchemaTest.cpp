/*
 * Checks that the schema can be created on a new database and run again on one in use, and that
 * the resulting tables store and compare values as the program needs on each backend. Every
 * parameterised test starts with the schema in place; those that call createSchema again test its
 * repair of an existing database. The tests then open their own connection and send plain SQL
 * through run, which reports a failing statement and gives back the first column as texts. A last
 * test, without a database, guards against PostgreSQL going untested in continuous integration.
 */
#include "store/Schema.h"

#include "store/CShuJuKu.h"
#include "tests/support/BackendTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

class SchemaTest : public BackendTest {
protected:
    // A test that calls createSchema itself is therefore making at least the second call on the
    // same database.
    void SetUp() override { database.createSchema(); }

    // Runs a statement with bound values; returns the rows of its first column as texts.
    QStringList run(CShuJuKu& db, const QString& sql, const QVariantList& values = {})
    {
        // The values are bound by position, so they must follow the order of the question marks in
        // the statement.
        QSqlQuery query(db.connection().database());
        EXPECT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
        for (const QVariant& v : values)
            query.addBindValue(v);
        // A failure is recorded but does not stop the test; the caller then usually gets an empty
        // list, which its own comparison rejects.
        EXPECT_TRUE(query.exec()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList rows;
        // A NULL and an empty text both come out equal to QString(), so callers cannot tell them
        // apart.
        while (query.next())
            rows << query.value(0).toString();
        return rows;
    }
};

TEST_P(SchemaTest, CreatingTwiceChangesNothing)
{
    database.createSchema();
    CShuJuKu db(database.settings());
    // The list must have exactly one entry, so a second version row added by the repeated call
    // would show up here as well.
    EXPECT_EQ(run(db, QStringLiteral("SELECT BanBen FROM GengXin")), QStringList{QStringLiteral("2018.11.09.03")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT DiZhi FROM GengXin")), QStringList{QString()});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(SchemaTest, CheckingTwiceADatabaseInUseLosesNothingAndKeepsItsVersion)
{
    {
        // The block closes this connection before the schema is checked again.
        CShuJuKu db(database.settings());
        run(db, QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {1, QStringLiteral("旗舰店")});
        run(db, QStringLiteral("INSERT INTO FenZu (SortId, FenZu) VALUES (?, ?)"), {1, QStringLiteral("售后")});
        // The version differs from the one written at creation, so a check that put its own
        // version back would be noticed.
        run(db, QStringLiteral("UPDATE GengXin SET BanBen = ?, DiZhi = ?"),
            {QStringLiteral("2019.01.01.01"), QStringLiteral("https://example.com/new")});
    }
    database.createSchema();
    database.createSchema();
    CShuJuKu db(database.settings());
    // Joins both columns into one text, because run returns the first column alone.
    EXPECT_EQ(run(db, QStringLiteral("SELECT BanBen || ' ' || DiZhi FROM GengXin")),
              QStringList{QStringLiteral("2019.01.01.01 https://example.com/new")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT DianPu FROM DianPu")), QStringList{QStringLiteral("旗舰店")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT FenZu FROM FenZu")), QStringList{QStringLiteral("售后")});
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(SchemaTest, OnlyWhatIsMissingIsCreated)
{
    // PostgreSQL folds unquoted names to lower case, so the index has to be looked up that way;
    // SQLite keeps the name as it was written.
    const QString indexCount =
        GetParam() == Backend::Postgres
            ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = lower(?)")
            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    {
        CShuJuKu db(database.settings());
        // This row is in a table that stays, and shows that the repair does not rebuild what is
        // already there.
        run(db, QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {1, QStringLiteral("旗舰店")});
        QSqlQuery query(db.connection().database());
        // Three kinds of loss are repaired in one go: a whole table, an index on a table that
        // remains, and the version row.
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE FenZu")));
        ASSERT_TRUE(query.exec(QStringLiteral("DROP INDEX DianPu_SortId_DianPu")));
        ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM GengXin")));
    }
    database.createSchema();
    CShuJuKu db(database.settings());
    EXPECT_EQ(run(db, QStringLiteral("SELECT count(*) FROM FenZu")), QStringList{QStringLiteral("0")});
    // The index is back exactly once, although its table was not created anew.
    EXPECT_EQ(run(db, indexCount, {QStringLiteral("DianPu_SortId_DianPu")}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT DianPu FROM DianPu")), QStringList{QStringLiteral("旗舰店")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT BanBen FROM GengXin")), QStringList{QStringLiteral("2018.11.09.03")});
}

TEST_P(SchemaTest, EveryTableHasItsColumnsInOrder)
{
    CShuJuKu db(database.settings());
    for (const Schema::Table& table : Schema::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        QSqlQuery query(db.connection().database());
        // The condition is never true, so no row is fetched, yet the result still describes the
        // columns.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table.name)));
        const QSqlRecord record = query.record();
        // These names leave out the id that the database assigns, so it is put in front below.
        // SortId as id column is excluded there.
        QStringList expected = table.columnNames();
        if (!table.idColumn.isEmpty() && table.idColumn != QLatin1String("SortId"))
            expected.prepend(table.idColumn);
        // In the account table SortId comes first, although columnNames does not list it.
        if (table.name == QLatin1String("YongHu"))
            expected.prepend(QStringLiteral("SortId"));
        // Must stop the test on a difference, since the loop uses one index for both lists.
        ASSERT_EQ(record.count(), expected.size());
        for (int i = 0; i < record.count(); ++i)
            EXPECT_EQ(record.fieldName(i).toLower(), expected[i].toLower());
    }
}

TEST_P(SchemaTest, IdsAreAssignedByTheDatabaseAndChineseComesBackUnchanged)
{
    CShuJuKu db(database.settings());
    // Mixes Chinese, spaces and an emoji outside the basic plane, so an encoding limited to three
    // bytes per character would damage it.
    const QString address = QStringLiteral("广东省深圳市南山区科技园😀 路 1 号");
    // YuTangId is not named, which leaves it to the database. The five question marks take SortId,
    // WangWang, WeiXin, XingMing and XiangXi; the rest is fixed.
    const QString insert = QStringLiteral(
        "INSERT INTO YuTang (SortId, WangWang, WeiXin, AnQuan, XinYu, WeiXinId, XingMing, XingBie, ShouJi, "
        "NianLing, Sheng, Shi, Qu, XiangXi, BeiZhu) VALUES (?, ?, ?, 0, 0, -1, ?, 2, '', 0, '', '', '', ?, '')");
    run(db, insert, {1, QStringLiteral("旺旺一"), QStringLiteral("wx1"), QStringLiteral("张三"), address});
    run(db, insert, {1, QStringLiteral("旺旺二"), QStringLiteral("wx2"), QStringLiteral("李四"), address});

    const QStringList ids = run(db, QStringLiteral("SELECT YuTangId FROM YuTang ORDER BY YuTangId"));
    ASSERT_EQ(ids.size(), 2);
    // An id of 0 would look like that of a buyer not stored yet, as 0 is the default.
    EXPECT_GT(ids[0].toInt(), 0);
    // Ids grow in the order of storing, so buyers stored one after another can be named by a first
    // and a last id.
    EXPECT_GT(ids[1].toInt(), ids[0].toInt());
    EXPECT_EQ(run(db, QStringLiteral("SELECT XiangXi FROM YuTang WHERE WangWang = ?"), {QStringLiteral("旺旺二")}),
              QStringList{address});
    EXPECT_EQ(run(db, QStringLiteral("SELECT WeiXinId FROM YuTang WHERE XingMing = ?"), {QStringLiteral("张三")}),
              QStringList{QStringLiteral("-1")});
}

TEST_P(SchemaTest, TextEqualityIgnoresTrailingSpacesOnlyAndKeepsCase)
{
    CShuJuKu db(database.settings());
    // Stored with two trailing spaces. The cases expect them back, so they are ignored in the
    // comparison but not removed from the data.
    run(db, QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {1, QStringLiteral("旗舰店  ")});
    run(db, QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {1, QStringLiteral("Shop")});
    const QString find = QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ? AND DianPu = ?");

    struct Case {
        QString name;
        QStringList found;
    };
    // One trailing space or none finds the name stored with two, and three find "Shop" stored with
    // none. A leading space or a different case finds nothing.
    const Case cases[] = {
        {QStringLiteral("旗舰店"), {QStringLiteral("旗舰店  ")}},
        {QStringLiteral("旗舰店 "), {QStringLiteral("旗舰店  ")}},
        {QStringLiteral(" 旗舰店"), {}},
        {QStringLiteral("Shop   "), {QStringLiteral("Shop")}},
        {QStringLiteral("shop"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(run(db, find, {1, c.name}), c.found);
    }
}

TEST_P(SchemaTest, TaskDateColumnsAnswerInAnyCase)
{
    CShuJuKu db(database.settings());
    run(db,
        QStringLiteral("INSERT INTO RenWu (SortId, LeiXing, BenJin, YongJin, Nian, Yue, Ri, GuanJianZiId, "
                       "YuMiaoId, HuoHaoId, DianPuId) VALUES (?, 1, 100, 5, ?, ?, ?, 1, 1, 1, 1)"),
        {1, 2018, 11, 9});
    // The column names are written in mixed case on purpose; the SQL must find them whatever the
    // backend makes of the names.
    EXPECT_EQ(run(db, QStringLiteral("SELECT nian FROM RenWu WHERE yue = ? AND RI = ?"), {11, 9}),
              QStringList{QStringLiteral("2018")});
    QSqlQuery query(db.connection().database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM RenWu")));
    ASSERT_TRUE(query.next());
    // The lookup by name in the result ignores case too, which matters where the backend returns
    // the column as "nian".
    EXPECT_EQ(query.value(QStringLiteral("Nian")).toInt(), 2018);
    EXPECT_EQ(query.value(QStringLiteral("ri")).toInt(), 9);
}

TEST_P(SchemaTest, AccountNamesAreUnique)
{
    CShuJuKu db(database.settings());
    const QString insert = QStringLiteral("INSERT INTO YongHu (ZhangHao, MiMa, XingMing, ShouJi, AnQuanMa, MiBaoWen, "
                                          "MiBaoDa) VALUES (?, '', '', '', '', '', '')");
    run(db, insert, {QStringLiteral("operator")});
    // The second name differs by a trailing space alone and is refused as well, as text equality
    // ignores such spaces.
    for (const QString& name : {QStringLiteral("operator"), QStringLiteral("operator ")}) {
        // Does not go through run, which would count the expected refusal as a failure.
        QSqlQuery query(db.connection().database());
        query.prepare(insert);
        query.addBindValue(name);
        EXPECT_FALSE(query.exec()) << name.toStdString();
    }
    // Case does count, so this is a new account. The total of 2 also shows that the refused
    // inserts left no row behind.
    run(db, insert, {QStringLiteral("Operator")});
    EXPECT_EQ(run(db, QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("2")});
}

// Runs the parameterised tests above once per backend; GetParam tells a test which one it has.
QUORVANE_ON_EVERY_BACKEND(SchemaTest);

// Not parameterised, so it runs even where the PostgreSQL tests are skipped. It turns that silent
// skip into a failure when CI is "true" and checks nothing elsewhere.
TEST(TestEnvironment, ContinuousIntegrationAlwaysTestsPostgres)
{
    if (qEnvironmentVariable("CI") == QLatin1String("true")) {
        EXPECT_TRUE(postgresConfigured()) << "CI must export QUORVANE_TEST_PGHOST; PostgreSQL tests would be skipped";
    }
}

} // namespace
