/*
 * Exercises finding a database's schema version, raising it by steps and refusing what may not be
 * raised. SchemaVersion::find answers a Found, which SchemaVersion::upgrade takes together with a
 * list of steps, who is asking, and a backup callback; its Outcome carries the versions passed
 * through or a refusal. SchemaCheck::run is the program's own road over the same ground and tells
 * the user through the prompter. The tests take a snapshot of the rows before the call and compare
 * it afterwards, so a lost or altered value shows. The tests on the version-one file are SQLite
 * alone, while those of SchemaVersionTest run on each backend.
 */
#include "store/SchemaVersion.h"

#include "store/CShuJuKu.h"
#include "store/DatabaseBackups.h"
#include "store/DatabaseConnection.h"
#include "store/RecordTables.h"
#include "store/Schema.h"
#include "store/SchemaCheck.h"
#include "tests/support/BackendTest.h"

#include <QDateTime>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

using SchemaVersion::Step;
using SchemaVersion::Upgrader;

// Every row of every table of the program, one line a row, in table order.
QStringList everyRow(DatabaseConnection& connection)
{
    QStringList rows;
    for (const Schema::Table& table : Schema::tables()) {
        // The columns come from the program's schema, not from the database, so a column that a
        // test's step adds (QQ, DouYin) stays out of the snapshot, and the rows before and after
        // an upgrade can be compared directly. The id column goes first where the table has one,
        // because ORDER BY 1 sorts by whatever stands first.
        const QStringList columns =
            (table.idColumn.isEmpty() ? QStringList() : QStringList{table.idColumn}) + table.columnNames();
        QSqlQuery query(connection.database());
        // Names from the program's own schema.
        EXPECT_TRUE(query.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columns.join(QStringLiteral(", ")), table.name)))
            << query.lastError().text().toStdString();
        while (query.next()) {
            // The table's name leads the line, so equal values in two tables still give different
            // lines.
            QStringList values{table.name};
            // A null reads as empty text, so the snapshot does not tell the two apart.
            for (int c = 0; c < columns.size(); ++c)
                values << query.value(c).toString();
            rows << values.join(u'|');
        }
    }
    return rows;
}

// Answers the version find() reports, 0 when it finds a database but no version in it, and -1 when
// the search itself failed. The failure is already reported here, and -1 matches none of the
// versions the tests expect.
int versionOf(DatabaseConnection& connection)
{
    QString error;
    const std::optional<SchemaVersion::Found> found = SchemaVersion::find(connection, &error);
    EXPECT_TRUE(found) << error.toStdString();
    return found ? found->version.value_or(0) : -1;
}

// A column added to the buyers, on both backends: the kind of step a new field brings.
Step addedColumn(int version, const QString& column)
{
    // The first list holds SQLite's statements, the second the server's. NOT NULL needs the
    // default, since the table may already have rows and these must get a value. COLLATE RTRIM
    // makes SQLite ignore trailing spaces in comparisons, as bpchar does on the server.
    return {version,
            {QStringLiteral("ALTER TABLE YuTang ADD COLUMN %1 TEXT COLLATE RTRIM NOT NULL DEFAULT ''").arg(column)},
            {QStringLiteral("ALTER TABLE YuTang ADD COLUMN %1 bpchar NOT NULL DEFAULT ''").arg(column)}};
}

// The embedded database as the first program that kept versions left it: a few rows in
// every table, no version recorded.
class VersionOneFileTest : public ::testing::Test {
protected:
    void SetUp() override { copyInto(dir); }

    // The file, copied into the folder, becomes the test's database.
    void copyInto(const QTemporaryDir& folder)
    {
        // Sets file and settings anew, so a test may call this again for a second untouched copy.
        // Connections made earlier stay with the former file.
        file = folder.filePath(QStringLiteral("quorvane.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVANE_STORE_FIXTURES "/schema-v1.db"), file));
        // QFile::copy carries the permissions over, so a read-only fixture would give a database
        // that no step could write to.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        settings = ConnectionSettings{QStringLiteral("QSQLITE"), {}, file, {}, {}};
    }

    // Has the shape upgrade() expects of its callback: nothing means the backup was made and the
    // steps may run, a text is the reason it was not. The path is kept in backup, so a test can
    // open the copy afterwards. The fixed moment keeps the result independent of the clock.
    std::optional<QString> backUp()
    {
        const DatabaseBackups::Made made = DatabaseBackups::backUp(file, QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
        backup = made.file;
        return made.error.isEmpty() ? std::nullopt : std::optional<QString>(made.error);
    }

    RecordingPrompter prompter;
    QTemporaryDir dir;
    QString file;
    // Empty until backUp() has run.
    QString backup;
    ConnectionSettings settings;
};

TEST_F(VersionOneFileTest, IsFoundAtVersionOneAndEveryRowIsReadBackByTheProgram)
{
    {
        // The block ends this connection before the store below opens the same file.
        DatabaseConnection connection(settings);
        // The file records no version, so this 1 is concluded from its tables.
        EXPECT_EQ(versionOf(connection), 1);
        EXPECT_TRUE(SchemaCheck::run(connection, QStringLiteral("2018.11.09.03")));
    }
    // CShuJuKu is given no settings of its own, so the current ones must point at the copy before
    // it is made.
    ConnectionSettings::setCurrent(settings);
    // The account whose rows are loaded. It is global, so it goes back to 0 after LoadAll, or
    // later tests in the same process would inherit it.
    g_nSortId = 1;
    CShuJuKu db;
    db.LoadAll();
    g_nSortId = 0;
    const AccountSnapshot& a = db.account;
    EXPECT_EQ(a.arrDianPu.size(), 1);
    EXPECT_EQ(a.arrHuoHao.size(), 1);
    EXPECT_EQ(a.arrGuanJianZi.size(), 1);
    EXPECT_EQ(a.arrWeiXin.size(), 1);
    EXPECT_EQ(a.arrFenZu.size(), 1);
    EXPECT_EQ(a.arrDuanYu.size(), 1);
    // An assertion that stops the test, since the next line indexes the row.
    ASSERT_EQ(a.arrYuTang.size(), 1);
    // Quotes, a comma and Chinese characters in one value, and in the next an emoji that takes two
    // UTF-16 units: texts that careless quoting or conversion would change.
    EXPECT_EQ(a.arrYuTang[0].BeiZhu, QStringLiteral("备注 \"引号\", 逗号"));
    EXPECT_EQ(a.arrWeiXin[0].WeiXin, QStringLiteral("小号😀"));
    // The tasks are held in one list per shop, so the count is the sum over the shops.
    qsizetype tasks = 0;
    for (const auto& shopTasks : a.arrRenWu)
        tasks += shopTasks.size();
    EXPECT_EQ(tasks, 1);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

TEST_F(VersionOneFileTest, AStepKeepsEveryRowAndValueAfterABackup)
{
    DatabaseConnection connection(settings);
    const QStringList before = everyRow(connection);
    ASSERT_EQ(before.size(), 11); // a row in every table
    QString error;
    const std::optional<SchemaVersion::Found> found = SchemaVersion::find(connection, &error);
    ASSERT_TRUE(found);
    // Two steps in one call: the database starts at 1, passes 2 and ends at 3, which is what from
    // and to report.
    const SchemaVersion::Outcome outcome = SchemaVersion::upgrade(
        connection, *found, {addedColumn(2, QStringLiteral("QQ")), addedColumn(3, QStringLiteral("DouYin"))},
        Upgrader::Program, [this] { return backUp(); });
    EXPECT_EQ(outcome.refusal, std::nullopt);
    EXPECT_EQ(outcome.from, 1);
    EXPECT_EQ(outcome.to, 3);
    EXPECT_EQ(versionOf(connection), 3);
    EXPECT_EQ(everyRow(connection), before);
    QSqlQuery added(connection.database());
    // The query fails if either column is missing, and the joined text is empty only if both hold
    // their default, as NOT NULL rules a null out.
    ASSERT_TRUE(added.exec(QStringLiteral("SELECT QQ || DouYin FROM YuTang")));
    ASSERT_TRUE(added.next());
    EXPECT_EQ(added.value(0).toString(), QString());

    // The backup is the database as it was.
    ASSERT_FALSE(backup.isEmpty());
    // Opened as a database of its own. Version 1 and the old rows show that the backup was taken
    // before the first step and is complete.
    DatabaseConnection kept(ConnectionSettings{QStringLiteral("QSQLITE"), {}, backup, {}, {}});
    EXPECT_EQ(versionOf(kept), 1);
    EXPECT_EQ(everyRow(kept), before);
}

TEST_F(VersionOneFileTest, WhatCannotBeUpgradedIsRefusedAndLeftAsItWas)
{
    const struct {
        const char* what;
        std::vector<Step> steps;
        Upgrader upgrader;
        bool backupFails;
        QString saying;
        // Steps are kept one by one. In the first case step 2 is done when step 3 names a table
        // that does not exist, so the database stays at 2 and does not fall back to 1. In the
        // other two no step begins, so it stays at 1.
        int versionAfter;
    } cases[] = {
        {"a step that fails midway",
         {addedColumn(2, QStringLiteral("QQ")), {3, {QStringLiteral("ALTER TABLE Nope ADD x")}, {}}},
         Upgrader::Program,
         false,
         QStringLiteral("数据库升级到第3版失败,数据库保持在第2版"),
         2},
        {"a failed backup",
         {addedColumn(2, QStringLiteral("QQ"))},
         Upgrader::Program,
         true,
         QStringLiteral("升级数据库前的备份失败,数据库保持原样"),
         1},
        {"a shared server's client",
         {addedColumn(2, QStringLiteral("QQ"))},
         Upgrader::Nobody,
         false,
         QStringLiteral("quorvane-admin create-tables"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, because the first case leaves its file at version 2. It is
        // declared before the connection and so destroyed after it, when the file is no longer in
        // use.
        const QTemporaryDir caseDir;
        copyInto(caseDir);
        DatabaseConnection connection(settings);
        const QStringList before = everyRow(connection);
        QString error;
        const std::optional<SchemaVersion::Found> found = SchemaVersion::find(connection, &error);
        ASSERT_TRUE(found);
        const SchemaVersion::Outcome outcome =
            SchemaVersion::upgrade(connection, *found, c.steps, c.upgrader, [&]() -> std::optional<QString> {
                // Stands in for a backup that fails. The text is the reason handed to upgrade(),
                // which must then run no step.
                if (c.backupFails)
                    return QStringLiteral("磁盘已满");
                return backUp();
            });
        ASSERT_TRUE(outcome.refusal);
        // Looks for a part of the refusal, since the full message may carry more, such as the
        // database's own error.
        EXPECT_TRUE(outcome.refusal->contains(c.saying)) << outcome.refusal->toStdString();
        EXPECT_EQ(versionOf(connection), c.versionAfter);
        // Holds in the first case too, although step 2 stayed: the snapshot does not read the
        // column QQ.
        EXPECT_EQ(everyRow(connection), before);
    }
}

// How SQLite keeps each table and index: its statement, into which a step's added column
// is written as a new one's statement has it.
QStringList definitions(DatabaseConnection& connection)
{
    // Indexes that SQLite makes by itself for a UNIQUE or PRIMARY KEY constraint have no statement
    // and are left out. Sorting by name makes the result independent of the order of creation.
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT name || ': ' || sql FROM sqlite_master WHERE sql IS NOT NULL "
                                          "ORDER BY name")))
        << query.lastError().text().toStdString();
    QStringList all;
    while (query.next())
        all << query.value(0).toString();
    return all;
}

// The table of each record kind has a column for each of its fields and the owner's
// SortId, and no other.
template <typename... Records>
void expectAColumnForEveryField(DatabaseConnection& connection)
{
    // A lambda with a template parameter and no argument to deduce it from, so the fold below
    // names the record type in each call. The trace tells which table a failure belongs to.
    const auto expect = [&]<typename Record>() {
        const RecordTable<Record>& t = recordTable<Record>();
        SCOPED_TRACE(t.table.toStdString());
        // SortId is not among the mapped fields, so it is put in by hand.
        QStringList fields{QStringLiteral("sortid")};
        for (const FieldMap<Record>& f : t.fields)
            fields << f.column.toLower();
        QStringList columns;
        // Asks the live database for its columns, so a field added to a record without a step for
        // its column shows up here as a difference.
        const QSqlRecord record = connection.database().record(t.table);
        for (int c = 0; c < record.count(); ++c)
            columns << record.fieldName(c).toLower();
        // Both lists are in lower case and sorted, since neither the case of a name nor the
        // position of a column matters to the comparison.
        fields.sort();
        columns.sort();
        EXPECT_EQ(columns, fields);
    };
    (expect.template operator()<Records>(), ...);
}

TEST_F(VersionOneFileTest, TheStepsBringItToTheTablesOfANewDatabaseWithAColumnForEveryField)
{
    DatabaseConnection upgraded(settings);
    // Takes the old file through the program's real steps, unlike the tests above, which pass
    // their own.
    ASSERT_TRUE(SchemaCheck::run(upgraded, QStringLiteral("2018.11.09.03")));
    QTemporaryDir other;
    const ConnectionSettings fresh{QStringLiteral("QSQLITE"), {}, other.filePath(QStringLiteral("new.db")), {}, {}};
    DatabaseConnection made(fresh);
    ASSERT_TRUE(SchemaCheck::run(made, QStringLiteral("2018.11.09.03")));
    // Compares the stored statements as text, so a step must write a column just as the statement
    // for a new table does. A different type, default or order fails, even where the tables would
    // behave alike.
    EXPECT_EQ(definitions(upgraded), definitions(made));
    expectAColumnForEveryField<CDianPu, CHuoHao, CGuanJianZi, CGuiShuWeiXin, CYuTang, CRenWu, CFenZu, CDuanYu>(
        upgraded);
}

TEST(ForeignFileTest, AnotherProgramsDatabaseIsRefusedAndGetsNoTables)
{
    RecordingPrompter prompter;
    QTemporaryDir dir;
    const ConnectionSettings settings{QStringLiteral("QSQLITE"), {}, dir.filePath(QStringLiteral("other.db")), {}, {}};
    DatabaseConnection connection(settings);
    // An empty file would be given the program's tables, as the test above shows. This one table
    // makes it somebody else's database.
    QSqlQuery(connection.database()).exec(QStringLiteral("CREATE TABLE notes (x)"));
    EXPECT_FALSE(SchemaCheck::run(connection, QStringLiteral("2018.11.09.03")));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("不是Quorvane的"))) << prompter.shown()[0].toStdString();
    EXPECT_EQ(connection.database().tables(), QStringList{QStringLiteral("notes")});
}

// Takes the database and the prompter from BackendTest; GetParam() tells which backend a run is
// on.
class SchemaVersionTest : public BackendTest {};

TEST_P(SchemaVersionTest, ANewDatabaseIsMadeAtTheLatestVersionAndANewerOneIsRefused)
{
    DatabaseConnection connection(database.settings());
    // The last argument runs the check as the administrator, who may create the tables on a server
    // as well.
    ASSERT_TRUE(SchemaCheck::run(connection, QStringLiteral("2018.11.09.03"), true));
    // Recorded, not only taken for version 1 because the tables are there.
    QSqlQuery recorded(connection.database());
    // SQLite keeps the version in the file's header, the server in a table of its own.
    ASSERT_TRUE(recorded.exec(GetParam() == Backend::Sqlite ? QStringLiteral("PRAGMA user_version")
                                                            : QStringLiteral("SELECT Version FROM SchemaVersion")));
    ASSERT_TRUE(recorded.next());
    EXPECT_EQ(recorded.value(0).toInt(), SchemaVersion::latest(SchemaVersion::steps()));
    // Ends the read before record() writes over the same connection.
    recorded.finish();

    // Stands for a database that a newer program has upgraded, beyond what this program's steps
    // reach.
    ASSERT_EQ(SchemaVersion::record(connection, 7), std::nullopt);
    const QStringList before = everyRow(connection);
    // The administrator is refused as well: no role may use a schema the program does not know.
    for (const bool byAdministrator : {false, true}) {
        SCOPED_TRACE(byAdministrator);
        // The messages of the round before would otherwise be counted again.
        prompter.clear();
        EXPECT_FALSE(SchemaCheck::run(connection, QStringLiteral("2018.11.09.03"), byAdministrator));
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("请更新本程序"))) << prompter.shown()[0].toStdString();
        EXPECT_EQ(versionOf(connection), 7);
        EXPECT_EQ(everyRow(connection), before);
    }
}

TEST_P(SchemaVersionTest, AClientThatFindsANewerDatabaseOnlyLaterWritesNothingToIt)
{
    {
        DatabaseConnection connection(database.settings());
        ASSERT_TRUE(SchemaCheck::run(connection, QStringLiteral("2018.11.09.03"), true));
        ASSERT_EQ(SchemaVersion::record(connection, 7), std::nullopt);
    }
    // The server could not be reached at start, so the first connection afterwards checks.
    database.makeCurrent();
    g_nSortId = 1;
    // Only arranges the check. It runs when the store next connects, here in the first AddFenZu.
    SchemaCheck::deferToNextConnection(QStringLiteral("2018.11.09.03"));
    // The first attempt sets off the check. The second shows that its refusal lasts for a later
    // store object, while the user is told just once.
    for (const QString& group : {QStringLiteral("分组一"), QStringLiteral("分组二")}) {
        SCOPED_TRACE(group.toStdString());
        EXPECT_EQ(CShuJuKu().AddFenZu(group), CShuJuKu::kFailed);
    }
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("请更新本程序"))) << prompter.shown()[0].toStdString();
    DatabaseConnection connection(database.settings());
    {
        // The inner block ends the query before the version is written below.
        QSqlQuery groups(connection.database());
        ASSERT_TRUE(groups.exec(QStringLiteral("SELECT count(*) FROM FenZu")) && groups.next());
        EXPECT_EQ(groups.value(0).toInt(), 0);
    }
    // Once the database is of the program's version again, the next start's check lets it write.
    ASSERT_EQ(SchemaVersion::record(connection, SchemaVersion::latest(SchemaVersion::steps())), std::nullopt);
    // The refusal stays in force until a check is arranged again, as a new start of the program
    // would do.
    SchemaCheck::deferToNextConnection(QStringLiteral("2018.11.09.03"));
    prompter.clear();
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组三")), CShuJuKu::kDone);
    // Just a message about the version is ruled out here.
    EXPECT_FALSE(prompter.shown().join(u'\n').contains(QStringLiteral("版本")))
        << prompter.shown().join(u'\n').toStdString();
    g_nSortId = 0;
}

TEST_P(SchemaVersionTest, TheAdministratorUpgradesAnOlderDatabaseItsClientsRefuse)
{
    database.createSchema();
    DatabaseConnection connection(database.settings());
    // The new tables are marked as version 1, so that the test's own step 2 is due whatever the
    // program's real steps are.
    ASSERT_EQ(SchemaVersion::record(connection, 1), std::nullopt);
    QSqlQuery(connection.database()).exec(QStringLiteral("INSERT INTO YuTang (SortId, WangWang) VALUES (1, 'tb_a')"));
    const QStringList before = everyRow(connection);
    const std::vector<Step> steps{addedColumn(2, QStringLiteral("QQ"))};
    QString error;
    const std::optional<SchemaVersion::Found> found = SchemaVersion::find(connection, &error);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->version, 1);
    // On SQLite the program upgrades its own file, so there is no refusal to test. On a shared
    // server a client may not, and the block below checks that.
    const Upgrader client = GetParam() == Backend::Sqlite ? Upgrader::Program : Upgrader::Nobody;
    if (client == Upgrader::Nobody) {
        const SchemaVersion::Outcome refused = SchemaVersion::upgrade(connection, *found, steps, client, nullptr);
        ASSERT_TRUE(refused.refusal);
        EXPECT_EQ(versionOf(connection), 1);
    }
    // The same Found serves again, since the refusal changed nothing. The null callback means that
    // no backup is asked for.
    const SchemaVersion::Outcome outcome =
        SchemaVersion::upgrade(connection, *found, steps, Upgrader::Administrator, nullptr);
    EXPECT_EQ(outcome.refusal, std::nullopt);
    EXPECT_EQ(versionOf(connection), 2);
    EXPECT_EQ(everyRow(connection), before);
}

QUORVANE_ON_EVERY_BACKEND(SchemaVersionTest);

} // namespace
