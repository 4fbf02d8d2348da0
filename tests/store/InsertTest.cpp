/*
 * Checks the Add operations of CShuJuKu: what they return, which record they announce to the main
 * window and what they show the user. A result of 1 means stored and read back, 0 that the
 * statement failed, and -1 that it succeeded without yielding a row. Two tests run one table of
 * cases over eight kinds of record; the others cover a missing main window, equal rows, triggers
 * that drop or double a row, a second client writing at the same moment, and text that is too
 * long. The fixture's mainWindow and prompter collect announcements and messages, so tests clear
 * them where they count afresh.
 */
#include "tests/support/OperationsFixture.h"

#include <QDeadlineTimer>
#include <functional>
#include <future>
#include <thread>

namespace {

class InsertTest : public OperationsTest {};

// One Add operation together with what is expected of it, so that the success test and the failure
// test can run the same list. Another kind of record is covered by one more entry in
// insertCases().
struct InsertCase {
    const char* name;
    std::function<int(CShuJuKu&)> add;
    // The window message that must carry the new record.
    int message;
    // Checks the record the message carried and returns its new id.
    std::function<qint32(const RecordingMainWindow&)> announced;
    // Also gives the name of the id column, which is the table name followed by Id.
    const char* table;
    bool failureShowsDescription; // else the failure box is empty
};

// The rows the new records name; an insert naming a row that is not there is refused.
struct Parents {
    // The defaults serve the test in which every insert fails, where no parent row is looked for.
    // The test that does store rows passes the ids of real ones.
    qint32 shop = 5;
    qint32 item = 6;
    qint32 group = 7;
    qint32 weixin = 8;
    qint32 buyer = 4;
    qint32 keyword = 4;
};

// Builds the records once and hands them to the lambdas by value, so the returned cases do not
// depend on this function's locals. The same record is used to add and then to check what was
// announced.
std::vector<InsertCase> insertCases(const Parents& parents = {})
{
    CYuTang b = Sample::buyer(QStringLiteral("旺旺"));
    b.BeiZhu = QStringLiteral("备注 ");
    b.XinYu = 7;
    b.WeiXinId = parents.weixin;
    const CHuoHao item = Sample::item(parents.shop, QStringLiteral("A-01"));
    CGuanJianZi keyword;
    keyword.HuoHaoId = parents.item;
    keyword.GuanJianZi = QStringLiteral("连衣裙 夏");
    CDuanYu phrase;
    phrase.FenZuId = parents.group;
    phrase.DuanYu = QStringLiteral("亲,在吗?");
    CRenWu task = Sample::task(parents.shop, parents.buyer, 2018, 11, 9);
    task.GuanJianZiId = parents.keyword;
    task.LeiXing = 2;
    return {
        {"DianPu", [](CShuJuKu& db) { return db.AddDianPu(QStringLiteral("旗舰店")); }, WM_DIANPU_ADD,
         [](const RecordingMainWindow& w) {
             const auto r = w.first<CDianPu>();
             EXPECT_EQ(r.DianPu, QStringLiteral("旗舰店"));
             return r.DianPuId;
         },
         "DianPu", false},
        {"FenZu", [](CShuJuKu& db) { return db.AddFenZu(QStringLiteral("售后")); }, WM_FENZU_ADD,
         [](const RecordingMainWindow& w) {
             const auto r = w.first<CFenZu>();
             EXPECT_EQ(r.FenZu, QStringLiteral("售后"));
             return r.FenZuId;
         },
         "FenZu", false},
        {"WeiXin", [](CShuJuKu& db) { return db.AddWeiXin(QStringLiteral("小号1")); }, WM_WEIXIN_ADD,
         [](const RecordingMainWindow& w) {
             const auto r = w.first<CGuiShuWeiXin>();
             EXPECT_EQ(r.WeiXin, QStringLiteral("小号1"));
             return r.WeiXinId;
         },
         "WeiXin", false},
        {"GuanJianZi", [keyword](CShuJuKu& db) { return db.AddGuanJianZi(keyword); }, WM_GUANJIANZI_ADD,
         [keyword](const RecordingMainWindow& w) {
             const auto r = w.first<CGuanJianZi>();
             EXPECT_EQ(r.GuanJianZi, keyword.GuanJianZi);
             EXPECT_EQ(r.HuoHaoId, keyword.HuoHaoId);
             return r.GuanJianZiId;
         },
         "GuanJianZi", true},
        {"DuanYu", [phrase](CShuJuKu& db) { return db.AddDuanYu(phrase); }, WM_DUANYU_ADD,
         [phrase](const RecordingMainWindow& w) {
             const auto r = w.first<CDuanYu>();
             EXPECT_EQ(r.DuanYu, phrase.DuanYu);
             EXPECT_EQ(r.FenZuId, phrase.FenZuId);
             return r.DuanYuId;
         },
         "DuanYu", true},
        {"HuoHao", [item](CShuJuKu& db) { return db.AddHuoHao(item); }, WM_HUOHAO_ADD,
         [item](const RecordingMainWindow& w) {
             const auto r = w.first<CHuoHao>();
             EXPECT_TRUE(r == item);
             return r.HuoHaoId;
         },
         "HuoHao", true},
        {"RenWu", [task](CShuJuKu& db) { return db.AddRenWu(task); }, WM_RENWU_ADD,
         [task](const RecordingMainWindow& w) {
             // Taken as a copy, because the id is changed before the comparison. The new id is the
             // one difference allowed, so it is set back to that of the sent record; comparing the
             // raw bytes then covers the other fields without naming them.
             CRenWu r = w.first<CRenWu>();
             const qint32 id = r.RenWuId;
             r.RenWuId = task.RenWuId;
             EXPECT_EQ(std::memcmp(&r, &task, sizeof r), 0);
             return id;
         },
         "RenWu", true},
        {"YuTang", [b](CShuJuKu& db) { return db.AddYuTang(b); }, WM_YUTANG_ADD,
         [b](const RecordingMainWindow& w) {
             CYuTang r = w.first<CYuTang>();
             const qint32 id = r.YuTangId;
             EXPECT_EQ(r.XinYu, 7);
             // The record was sent before it had its new id, so the id is levelled out before the
             // two are compared.
             r.YuTangId = b.YuTangId;
             EXPECT_TRUE(r == b);
             return id;
         },
         "YuTang", true},
    };
}

TEST_P(InsertTest, EachInsertLearnsItsIdAndAnnouncesTheStoredRecordOnce)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("店");
    CFenZu group;
    group.FenZu = QStringLiteral("组");
    CGuiShuWeiXin weixin;
    weixin.WeiXin = QStringLiteral("大号");
    Parents parents;
    // The shop is stored first because the item below names it. The ids that come back go into the
    // cases, so that the new records name rows that exist.
    parents.shop = storeStraight(shop);
    parents.item = storeStraight(Sample::item(parents.shop, QStringLiteral("B-02")));
    parents.group = storeStraight(group);
    parents.weixin = storeStraight(weixin);
    parents.buyer = storeStraight(buyer(QStringLiteral("下单人")));
    parents.keyword = storeStraight(CGuanJianZi());
    for (const InsertCase& c : insertCases(parents)) {
        SCOPED_TRACE(c.name);
        // Drops the announcement of the previous case; the count of one and the lookup of the
        // record below both rely on it.
        mainWindow.clear();
        CShuJuKu db;
        ASSERT_EQ(c.add(db), 1);
        ASSERT_EQ(mainWindow.entries().size(), 1u);
        EXPECT_EQ(mainWindow.entries()[0].message, c.message);
        const qint32 id = c.announced(mainWindow);
        EXPECT_GT(id, 0);
        const QString table = QString::fromLatin1(c.table);
        // A table name cannot be a bound value, so it is put into the text, where it fills both
        // places: for FenZu the condition reads FenZuId = ?. Finding the row by the announced id,
        // with the right owner, shows that the id belongs to a row really stored.
        EXPECT_EQ(sql(QStringLiteral("SELECT SortId FROM %1 WHERE %1Id = ?").arg(table), {id}),
                  QStringList{QString::number(kOwner)});
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(InsertTest, FailedInsertAnnouncesNothingAndReportsAsEachOperationDoes)
{
    // Two ways to fail are tried: a connection that never opens, and one that opens on a database
    // in which no tables were created.
    ConnectionSettings broken = database.settings();
    broken.catalog = GetParam() == Backend::Postgres ? QStringLiteral("no_such_database")
                                                     : QStringLiteral("/proc/no/such/folder/x.db");
    const TestDatabase withoutTables(GetParam());
    for (const InsertCase& c : insertCases()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        {
            // Cleared just before, because it is the constructor that shows the failure. The
            // insert that follows must leave the count at one.
            CShuJuKu db(broken);
            EXPECT_EQ(c.add(db), 0);
        }
        // The connection's failure is the one message: the insert adds none.
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("连接数据库失败!")));

        prompter.clear();
        CShuJuKu db(withoutTables.settings());
        EXPECT_EQ(c.add(db), 0);
        const QStringList shown = prompter.shown();
        ASSERT_EQ(shown.size(), 1);
        // Exactly one box appears either way. The flag says whether it has a text: the shop, group
        // and account inserts show an empty one, the other five a description.
        EXPECT_EQ(!shown[0].isEmpty(), c.failureShowsDescription) << shown[0].toStdString();
    }
    EXPECT_TRUE(mainWindow.entries().empty());
}

TEST_P(InsertTest, WithoutMainWindowTheRowStaysAndTheUserIsTold)
{
    // With no receiver for changes the insert still answers 1, since the row is stored; only the
    // announcement is missing, and the user is told so once per insert.
    ChangeSink::install(nullptr);
    CShuJuKu db;
    EXPECT_EQ(db.AddDianPu(QStringLiteral("店")), 1);
    EXPECT_EQ(db.AddYuTang(buyer(QStringLiteral("b"))), 1);
    EXPECT_EQ(prompter.shown(), QStringList({QStringLiteral("没有找到主窗口句柄,添加店铺消息处!"),
                                             QStringLiteral("没有找到主窗口句柄,添加鱼苗消息处!")}));
    EXPECT_EQ(count(QStringLiteral("DianPu"), kOwner), 1);
    EXPECT_TRUE(mainWindow.entries().empty());
}

TEST_P(InsertTest, ReReadTakesTheNewestRowOfEqualKeys)
{
    // The three tasks are added one after the other: one of 2017, the same in 2018, and the 2018
    // one again for another buyer. Each announcement must carry the row just added, not an earlier
    // one that looks much the same.
    CRenWu sameKeys = task(1, storeStraight(buyer(QStringLiteral("下单人"))), 2017, 11, 9);
    sameKeys.GuanJianZiId = storeStraight(CGuanJianZi());
    CShuJuKu db;
    ASSERT_EQ(db.AddRenWu(sameKeys), 1);
    sameKeys.Nian = 2018;
    ASSERT_EQ(db.AddRenWu(sameKeys), 1);
    // A buyer does a keyword once a day: the equal task of the day is another buyer's.
    sameKeys.YuMiaoId = storeStraight(buyer(QStringLiteral("另一人")));
    ASSERT_EQ(db.AddRenWu(sameKeys), 1);
    ASSERT_EQ(mainWindow.entries().size(), 3u);
    const CRenWu earlierYear = mainWindow.first<CRenWu>(0);
    const CRenWu first = mainWindow.first<CRenWu>(1);
    const CRenWu second = mainWindow.first<CRenWu>(2);
    EXPECT_EQ(first.Nian, 2018);
    EXPECT_NE(first.RenWuId, earlierYear.RenWuId);
    // A higher id than the task before it, so the third announcement is not a repeat of the
    // second.
    EXPECT_GT(second.RenWuId, first.RenWuId);
}

TEST_P(InsertTest, AnInsertThatStoresNoRowIsReportedAndNotAnnounced)
{
    // A trigger that drops the row lets the statement succeed without answering a row.
    if (GetParam() == Backend::Postgres) {
        // In PostgreSQL a BEFORE row trigger that returns NULL skips the row without an error.
        sql(QStringLiteral("CREATE FUNCTION drop_row() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$ "
                           "LANGUAGE plpgsql"));
        sql(QStringLiteral("CREATE TRIGGER drop_row BEFORE INSERT ON FenZu FOR EACH ROW EXECUTE FUNCTION drop_row()"));
    } else {
        // RAISE(IGNORE) does the same in SQLite: the row is given up and the statement still
        // succeeds.
        sql(QStringLiteral("CREATE TRIGGER drop_row BEFORE INSERT ON FenZu BEGIN SELECT RAISE(IGNORE); END"));
    }
    CShuJuKu db;
    // Neither 1 nor 0: the statement did not fail, but there is no row whose id could be
    // announced.
    EXPECT_EQ(db.AddFenZu(QStringLiteral("售后")), -1);
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("添加成功：重新获取分组失败")});
    EXPECT_TRUE(mainWindow.entries().empty());
}

TEST_P(InsertTest, ARowOfTheSameValuesStoredAtTheSameMomentIsNotAnnouncedInPlaceOfTheNewOne)
{
    // Another client's row of the same group name, stored by a trigger within the insert,
    // gets the higher id.
    if (GetParam() == Backend::Postgres) {
        // The trigger's own insert fires the trigger again. The depth check lets only the
        // outermost insert add a twin; without it the inserts would go on without end. The NULL
        // returned after an insert has no effect on the row.
        sql(QStringLiteral("CREATE FUNCTION twin() RETURNS trigger AS $$ BEGIN IF pg_trigger_depth() = 1 THEN "
                           "INSERT INTO FenZu (SortId, FenZu) VALUES (NEW.SortId, NEW.FenZu); END IF; RETURN NULL; "
                           "END $$ LANGUAGE plpgsql"));
        sql(QStringLiteral("CREATE TRIGGER twin AFTER INSERT ON FenZu FOR EACH ROW EXECUTE FUNCTION twin()"));
    } else {
        // No depth check is needed here, because SQLite does not fire triggers recursively unless
        // told to.
        sql(QStringLiteral("CREATE TRIGGER twin AFTER INSERT ON FenZu BEGIN INSERT INTO FenZu (SortId, FenZu) "
                           "VALUES (NEW.SortId, NEW.FenZu); END"));
    }
    CShuJuKu db;
    ASSERT_EQ(db.AddFenZu(QStringLiteral("售后")), 1);
    const QStringList ids = sql(QStringLiteral("SELECT FenZuId FROM FenZu ORDER BY FenZuId"));
    ASSERT_EQ(ids.size(), 2);
    ASSERT_EQ(mainWindow.entries().size(), 1u);
    // The inserted row got its id before the trigger ran, so it is the lower of the two. Looking
    // for the highest id with these values would find the twin instead.
    EXPECT_EQ(mainWindow.first<CFenZu>().FenZuId, ids[0].toInt());
}

// Stores a phrase on a connection of its own while the test's insert of the same phrase
// waits for the phrase's group, which this client holds locked.
class OtherClient {
public:
    // The thread gets copies of the arguments, so it does not depend on the caller's objects. It
    // also uses this object, which therefore has to outlive it; the destructor sees to that.
    OtherClient(const ConnectionSettings& settings, qint32 group, const CDuanYu& phrase)
        : m_thread([=, this] { run(settings, group, phrase); })
    {
        // Returns once the group is locked. Without this wait the test's insert could get through
        // before there is a lock to wait for.
        m_holdsGroup.get_future().wait();
    }
    // Joins the thread even when a failed assertion leaves the test early; destroying a thread
    // that can still be joined would end the program.
    ~OtherClient() { finish(); }

    // Waits for the other client to end; answers the id of the row it stored, or -1.
    qint32 finish()
    {
        // The check allows a second call: the test calls finish() and the destructor calls it
        // again. The id is read after the join, so the thread can no longer be writing it.
        if (m_thread.joinable())
            m_thread.join();
        return m_storedId;
    }

private:
    // Runs in the thread, with a connection made there. The order matters: lock the group, report
    // it, wait until the test's insert is stuck, store the same phrase, then commit, which
    // releases the group and lets that insert go on.
    void run(const ConnectionSettings& settings, qint32 group, const CDuanYu& phrase)
    {
        CShuJuKu db(settings);
        QSqlQuery query(db.connection().database());
        query.exec(QStringLiteral("BEGIN"));
        // The foreign key check of an insert has to lock the referenced group row, and FOR UPDATE
        // keeps other sessions from doing so. By then the waiting insert already has its id, so
        // the row stored here gets a higher one.
        query.prepare(QStringLiteral("SELECT FenZuId FROM FenZu WHERE FenZuId = ? FOR UPDATE"));
        query.addBindValue(group);
        query.exec();
        m_holdsGroup.set_value();
        // The deadline only keeps a broken test from hanging; the insert waits on the lock.
        QDeadlineTimer deadline(30000);
        // The body is empty because the condition does the work: every turn asks the server again.
        while (!deadline.hasExpired() && !anotherSessionWaitsForALock(query)) {
        }
        query.prepare(
            QStringLiteral("INSERT INTO DuanYu (SortId, FenZuId, DuanYu) VALUES (?, ?, ?) RETURNING DuanYuId"));
        query.addBindValue(g_nSortId);
        query.addBindValue(group);
        query.addBindValue(phrase.DuanYu.str());
        // If the insert fails the id stays -1, and the test's comparison with the stored ids
        // reports it.
        if (query.exec() && query.next())
            m_storedId = query.value(0).toInt();
        query.exec(QStringLiteral("COMMIT"));
    }

    static bool anotherSessionWaitsForALock(QSqlQuery& query)
    {
        // Inside a transaction PostgreSQL keeps answering from its first look at the activity
        // view. This loop runs in an open transaction, so without clearing that snapshot it would
        // never see the other session begin to wait.
        query.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
        // Counts sessions of the same database, other than this one, that are waiting for a lock.
        query.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                                  "pid <> pg_backend_pid() AND wait_event_type = 'Lock'"));
        return query.next() && query.value(0).toInt() > 0;
    }

    std::promise<void> m_holdsGroup;
    qint32 m_storedId = -1;
    // Declared last because members are initialised in this order: the thread starts at once and
    // uses the promise and the id above, which must exist by then.
    std::thread m_thread;
};

TEST_P(InsertTest, AnotherClientStoringTheSameRowMeanwhileIsNeverAnnouncedInItsPlace)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "SQLite runs one write at a time: no client can write while an insert waits";
    // A phrase must name a stored group, so the insert waits while the other client holds
    // the group; that client's row of the same phrase gets the higher id.
    sql(QStringLiteral("ALTER TABLE DuanYu ADD FOREIGN KEY (FenZuId) REFERENCES FenZu (FenZuId)"));
    CShuJuKu db;
    ASSERT_EQ(db.AddFenZu(QStringLiteral("售后")), 1);
    CDuanYu phrase;
    phrase.FenZuId = mainWindow.first<CFenZu>().FenZuId;
    phrase.DuanYu = QStringLiteral("亲,在吗?");
    // Removes the announcement of the group, so that the phrase's is the only one counted below.
    mainWindow.clear();

    OtherClient other(database.settings(), phrase.FenZuId, phrase);
    // Blocks inside the call until the other client commits, and must then still succeed.
    ASSERT_EQ(db.AddDuanYu(phrase), 1);
    const qint32 theirs = other.finish();
    const QStringList ids = sql(QStringLiteral("SELECT DuanYuId FROM DuanYu ORDER BY DuanYuId"));
    ASSERT_EQ(ids.size(), 2);
    // Confirms the situation the test depends on: the other client's row has the higher id, so
    // picking the newest equal row would announce the wrong one.
    ASSERT_EQ(theirs, ids[1].toInt());
    ASSERT_EQ(mainWindow.entries().size(), 1u);
    EXPECT_EQ(mainWindow.first<CDuanYu>().DuanYuId, ids[0].toInt());
    EXPECT_EQ(mainWindow.first<CDuanYu>().DuanYu, phrase.DuanYu);
}

TEST_P(InsertTest, OverlongTextIsCutBeforeItIsWritten)
{
    CShuJuKu db;
    // Thirty characters go in and the first 21 are kept. The announced record and the stored row
    // must be cut alike, or the window would show something other than the database holds.
    ASSERT_EQ(db.AddDianPu(QString(30, u'店')), 1);
    EXPECT_EQ(mainWindow.first<CDianPu>().DianPu.str(), QString(21, u'店'));
    EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu")), QStringList{QString(21, u'店')});
}

QUORVANE_ON_EVERY_BACKEND(InsertTest);

} // namespace
