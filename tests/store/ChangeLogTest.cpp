// The account's change log: every change the program stores appends one entry in the same
// transaction, numbered in commit order, and nothing else does.
#include "store/ChangeLog.h"

#include "store/BuyerBatch.h"
#include "store/ChangeHistory.h"
#include "store/PublishedChange.h"
#include "store/SchemaCheck.h"
#include "store/SchemaVersion.h"
#include "tests/support/AccountRolesFixture.h"
#include "tests/support/OpenTransaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <functional>
#include <future>

namespace {

// Makes changes through the program's own store calls and compares the log by plain SQL, so that
// the stored rows are checked and not what the program says of them.
class ChangeLogTest : public OperationsTest {
protected:
    // The account's entries in position order, as "position|kind|table|first|last|summary".
    QStringList entries(qint32 account = kOwner)
    {
        // A NULL in any column makes the whole text NULL, so an entry with a missing part cannot
        // match what a test expects.
        return sql(QStringLiteral("SELECT CAST(Position AS text) || '|' || Kind || '|' || TableName || '|' || "
                                  "CAST(FirstId AS text) || '|' || CAST(LastId AS text) || '|' || Summary "
                                  "FROM ChangeLog WHERE SortId = ? ORDER BY Position"),
                   {account});
    }

    // Makes every append to the log fail, as a full disk or a broken table would.
    void refuseEveryEntry()
    {
        if (GetParam() == Backend::Sqlite) {
            // ABORT undoes only the failing statement and leaves the transaction open, so on this
            // backend the change made before the entry goes away only if the store rolls it back.
            sql(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON ChangeLog "
                               "BEGIN SELECT RAISE(ABORT, 'the log is full'); END"));
            return;
        }
        // The trigger names this function, so it has to exist first. Its exception puts the whole
        // transaction into the failed state, unlike the embedded backend's.
        sql(QStringLiteral("CREATE FUNCTION refuse_entry() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'the log is full'; END $$"));
        sql(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON ChangeLog FOR EACH ROW "
                           "EXECUTE FUNCTION refuse_entry()"));
    }
};

TEST_P(ChangeLogTest, EveryStoredChangeAppendsItsEntryInOrderAndARefusedOrUnchangedOneNothing)
{
    // The item and the keyword are needed by the task further down. They are stored straight,
    // which logs nothing, so the first step's entry is still number 1.
    const qint32 item = storeStraight(Sample::item(1, QStringLiteral("A-01")));
    CGuanJianZi keyword;
    keyword.HuoHaoId = item;
    keyword.GuanJianZi = QStringLiteral("连衣裙");
    const qint32 keywordId = storeStraight(keyword);

    // Filled in by the steps as they succeed and used by later ones, so the steps depend on their
    // order.
    CDianPu shop;
    CYuTang pooled;
    CYuTang noted;
    CRenWu task;
    // The argument only selects the record type; the result is the record the main window was told
    // of last.
    const auto last = [&]<typename Record>(const Record&) {
        return mainWindow.first<Record>(mainWindow.entries().size() - 1);
    };
    // Both places take the same id, as a change of one row has the same first and last: id 7 gives
    // "7|7|".
    const QString id = QStringLiteral("%1|%1|");
    // Each step, what the store answers, and the entry it appends ("" for none), made after
    // the step so that it can name the ids the database gave.
    const struct {
        const char* name;
        std::function<int()> step;
        int answer;
        std::function<QString()> entry;
    } steps[] = {
        {"add a shop", [&] { return CShuJuKu().AddDianPu(QStringLiteral("店铺一")); }, CShuJuKu::kDone,
         [&] {
             shop = last(shop);
             return QStringLiteral("add|DianPu|") + id.arg(shop.DianPuId) + QStringLiteral("新增店铺 店铺一");
         }},
        {"refused: the name is taken", [&] { return CShuJuKu().AddDianPu(QStringLiteral("店铺一")); },
         CShuJuKu::kRefusedTaken, [] { return QString(); }},
        {"rename the shop", [&] { return CShuJuKu().UpdateDianPu(shop, QStringLiteral("店铺二")); }, CShuJuKu::kDone,
         [&] {
             // Keeps the copy level with the row. The next step must fail to log because the name
             // is the same, not because the copy is behind.
             shop.DianPu = QStringLiteral("店铺二");
             return QStringLiteral("update|DianPu|") + id.arg(shop.DianPuId) +
                    QStringLiteral("店铺 店铺一 改名为 店铺二");
         }},
        {"unchanged: the same name again", [&] { return CShuJuKu().UpdateDianPu(shop, QStringLiteral("店铺二")); },
         CShuJuKu::kDone, [] { return QString(); }},
        {"add a buyer", [&] { return CShuJuKu().AddYuTang(buyer(QStringLiteral("tb_1"))); }, CShuJuKu::kDone,
         [&] {
             pooled = last(pooled);
             return QStringLiteral("add|YuTang|") + id.arg(pooled.YuTangId) + QStringLiteral("新增鱼苗 tb_1");
         }},
        {"change the buyer",
         [&] {
             // pooled deliberately stays as it was before this change. The next step passes it
             // again as the old state and is turned away, while the later delete uses noted, which
             // matches the row.
             noted = pooled;
             noted.BeiZhu = QStringLiteral("改过的备注");
             return CShuJuKu().UpdateYuTang(pooled, noted);
         },
         CShuJuKu::kDone,
         [&] { return QStringLiteral("update|YuTang|") + id.arg(pooled.YuTangId) + QStringLiteral("修改鱼苗 tb_1"); }},
        {"changed elsewhere: the copy is behind", [&] { return CShuJuKu().UpdateYuTang(pooled, noted); },
         CShuJuKu::kChangedElsewhere, [] { return QString(); }},
        {"import two buyers",
         [&] {
             CShuJuKu db;
             YuTangList batch;
             batch << buyer(QStringLiteral("tb_2")) << buyer(QStringLiteral("tb_3"));
             // Turns the batch's yes or no into the codes of the other steps, so that one
             // comparison serves them all.
             return BuyerBatch::store(db.connection(), batch).stored ? int(CShuJuKu::kDone) : int(CShuJuKu::kFailed);
         },
         CShuJuKu::kDone,
         [&] {
             // A batch makes a single entry whose range runs from the lowest to the highest id, so
             // the two ids are looked up in that order.
             const QStringList ids = sql(QStringLiteral("SELECT YuTangId FROM YuTang WHERE SortId = ? AND "
                                                        "WangWang IN ('tb_2', 'tb_3') ORDER BY YuTangId"),
                                         {kOwner});
             return QStringLiteral("import|YuTang|%1|%2|导入鱼苗 2 个: tb_2 至 tb_3").arg(ids.value(0), ids.value(1));
         }},
        {"add a task",
         [&] {
             // The task refers to the buyer, which is why the buyer's delete is refused until the
             // task has been deleted.
             CRenWu t = Sample::task(shop.DianPuId, pooled.YuTangId, 2018, 11, 9);
             t.HuoHaoId = item;
             t.GuanJianZiId = keywordId;
             return CShuJuKu().AddRenWu(t);
         },
         CShuJuKu::kDone,
         [&] {
             task = last(task);
             return QStringLiteral("add|RenWu|") + id.arg(task.RenWuId) + QStringLiteral("新增任务 2018年11月9日 购买");
         }},
        {"refused: the buyer has a task", [&] { return CShuJuKu().DeleteYuTang(noted); }, CShuJuKu::kRefusedInUse,
         [] { return QString(); }},
        {"delete the task", [&] { return CShuJuKu().DeleteRenWu(task); }, CShuJuKu::kDone,
         [&] {
             return QStringLiteral("delete|RenWu|") + id.arg(task.RenWuId) +
                    QStringLiteral("删除任务 2018年11月9日 购买");
         }},
        {"delete the buyer", [&] { return CShuJuKu().DeleteYuTang(noted); }, CShuJuKu::kDone,
         [&] { return QStringLiteral("delete|YuTang|") + id.arg(pooled.YuTangId) + QStringLiteral("删除鱼苗 tb_1"); }},
    };
    QStringList expected;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // The step has to run before its entry is asked for, since the entry functions also
        // refresh the records that later steps use.
        ASSERT_EQ(s.step(), s.answer) << prompter.shown().join(u'\n').toStdString();
        // Only steps that log something move the number on: the rename is the third step but has
        // position 2, because the refused add before it used none.
        if (const QString entry = s.entry(); !entry.isEmpty())
            expected << QString::number(expected.size() + 1) + u'|' + entry;
        // Comparing the whole log after every step shows a stray or altered entry at the step that
        // caused it.
        EXPECT_EQ(entries(), expected);
    }
    // Each entry names the program and the machine that wrote it; the other account has none.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // DISTINCT leaves one row only if every entry, the batch's included, names the same client.
    EXPECT_EQ(sql(QStringLiteral("SELECT DISTINCT Client FROM ChangeLog")),
              QStringList{program + QStringLiteral(" 2018.11.09.03")});
    // In LIKE an underscore stands for exactly one character, so the pattern asks for at least one
    // on each side of the @.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ChangeLog WHERE Machine NOT LIKE '%_@_%'")), QStringList{"0"});
    EXPECT_TRUE(entries(kOther).isEmpty());
}

TEST_P(ChangeLogTest, AChangeWhoseEntryCannotBeAppendedIsNotStoredAtAll)
{
    CDianPu kept;
    kept.DianPu = QStringLiteral("老店");
    // The update and the delete find the row by this id.
    kept.DianPuId = storeStraight(kept);
    refuseEveryEntry();
    // Each function says whether the change got any answer but failure, so a refusal for some
    // other reason would not pass for the expected result.
    const struct {
        const char* name;
        std::function<bool()> stored;
    } changes[] = {
        {"an insert", [] { return CShuJuKu().AddDianPu(QStringLiteral("新店")) != CShuJuKu::kFailed; }},
        {"an update", [&] { return CShuJuKu().UpdateDianPu(kept, QStringLiteral("新名")) != CShuJuKu::kFailed; }},
        {"a delete", [&] { return CShuJuKu().DeleteDianPu(kept) != CShuJuKu::kFailed; }},
        {"a batch",
         [&] {
             CShuJuKu db;
             return BuyerBatch::store(db.connection(), YuTangList{buyer(QStringLiteral("tb_1"))}).stored;
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        EXPECT_FALSE(c.stored());
        // Checked after each change, not just at the end, because the update and the delete both
        // need the old shop as it was.
        EXPECT_EQ(sql(QStringLiteral("SELECT DianPu FROM DianPu WHERE SortId = ?"), {kOwner}),
                  QStringList{QStringLiteral("老店")});
        EXPECT_EQ(count(QStringLiteral("YuTang"), kOwner), 0);
    }
    // A change that was rolled back must not reach the main window either, or it would show
    // records the database does not have.
    EXPECT_TRUE(mainWindow.entries().empty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_P(ChangeLogTest, AnEntryCommittedLaterNeverTakesAPositionBeforeOneCommittedEarlier)
{
    // One client's change holds the account's turn, its entry appended but not committed.
    CShuJuKu first;
    // Declared after the connection it works on, so it is destroyed before it.
    PublishedChange holding(first.connection());
    QString failure;
    // The entry is appended alone, with no group stored under id 7: append takes the ids as given.
    ASSERT_TRUE(ChangeLog::append(first.connection(),
                                  {QStringLiteral("add"), QStringLiteral("FenZu"), 7, 7, QStringLiteral("新增分组 甲")},
                                  &failure))
        << failure.toStdString();
    // Needs a thread of its own because the call blocks until the turn is free. With a deferred
    // launch nothing would run before get(), and wait_for would not report a timeout.
    std::future<int> second = std::async(std::launch::async, [] { return CShuJuKu().AddFenZu(QStringLiteral("乙")); });
    // Still waiting after 300 ms means the second client has not stored its change. If it could
    // commit position 2 while 1 was pending, a reader would go on from 2 and never see 1.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // A reader meanwhile sees neither: nothing it could skip past.
    EXPECT_TRUE(entries().isEmpty());
    // The commit ends the turn, and only then can the second client's call return.
    ASSERT_TRUE(holding.commit(std::nullopt)) << holding.description().toStdString();
    ASSERT_EQ(second.get(), CShuJuKu::kDone);
    const QStringList now = entries();
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now[0].startsWith(QStringLiteral("1|add|FenZu|7|7|新增分组 甲"))) << now[0].toStdString();
    EXPECT_TRUE(now[1].startsWith(QStringLiteral("2|add|FenZu|"))) << now[1].toStdString();
}

TEST_P(ChangeLogTest, PruningKeepsTheLastDaysAndTheNewestEntriesOfEachAccountWhicheverReachesFurther)
{
    // Accounts 1 and 2, as the pruning finds them.
    sql(QStringLiteral("INSERT INTO YongHu (ZhangHao) VALUES ('zhang01'), ('lisi02')"));
    // Takes an account and a position and ages everything up to it. The embedded database keeps
    // the time as text, so the new value is written in that form.
    const QString aged = GetParam() == Backend::Sqlite
                             ? QStringLiteral("UPDATE ChangeLog SET ChangedAt = strftime('%Y-%m-%d %H:%M:%S', 'now', "
                                              "'-100 days') WHERE SortId = ? AND Position <= ?")
                             : QStringLiteral("UPDATE ChangeLog SET ChangedAt = now() - interval '100 days' "
                                              "WHERE SortId = ? AND Position <= ?");
    // Per case: the entries of the first account, how many of the oldest are 100 days
    // old, and the positions that stay with 90 days and 5 entries kept.
    const struct {
        // With 10 entries, 7 of them old, the days keep 8 to 10 and the count keeps 6 to 10, so 6
        // to 10 stay. With 2 old, the days keep 3 to 10 and win. With 4 entries, all old, the days
        // keep none but the count of 5 covers them all.
        const char* name;
        int entries;
        int old;
        QString left;
    } cases[] = {
        {"the newest entries reach further", 10, 7, QStringLiteral("6,7,8,9,10")},
        {"the last days reach further", 10, 2, QStringLiteral("3,4,5,6,7,8,9,10")},
        {"fewer entries than are kept", 4, 4, QStringLiteral("1,2,3,4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty log, and the groups go too because their names are used
        // again.
        sql(QStringLiteral("DELETE FROM ChangeLog"));
        sql(QStringLiteral("DELETE FROM FenZu"));
        // The server keeps the last number outside the log, so emptying the log does not restart
        // it. The embedded database counts from 1 again without help.
        if (GetParam() == Backend::Postgres)
            sql(QStringLiteral("UPDATE AccountLock SET LastPosition = 0"));
        for (int i = 0; i < c.entries; ++i)
            ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组%1").arg(i)), CShuJuKu::kDone);
        // The other account's entries are all old, and fewer than are kept.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(asOther([i] { return CShuJuKu().AddFenZu(QStringLiteral("分组%1").arg(i)); }), CShuJuKu::kDone);
        sql(aged, {kOwner, c.old});
        sql(aged, {kOther, 3});

        CShuJuKu owner;
        QString error;
        // The answer is the number of entries removed. The positions left are one more than the
        // commas: "6,7,8,9,10" has 4, so 10 - 4 - 1 = 5 were removed.
        EXPECT_EQ(ChangeHistory::prune(owner.connection(), {90, 5}, &error),
                  std::optional<qint64>(c.entries - c.left.count(u',') - 1))
            << error.toStdString();
        EXPECT_EQ(sql(QStringLiteral("SELECT Position FROM ChangeLog WHERE SortId = ? ORDER BY Position"), {kOwner})
                      .join(u','),
                  c.left);
        // All three are past the 90 days but fewer than 5, so they stay: the newest entries are
        // counted for each account separately.
        EXPECT_EQ(entries(kOther).size(), 3);
        // The numbering goes on where it was.
        ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("再一个")), CShuJuKu::kDone);
        // Pruning never frees a number for reuse: after 10 entries the next is 11, whichever were
        // removed. A reader's saved position therefore keeps its meaning.
        EXPECT_TRUE(entries().last().startsWith(QString::number(c.entries + 1) + u'|'))
            << entries().last().toStdString();
    }
}

TEST_P(ChangeLogTest, ADatabaseFromBeforeTheLogGetsItAtItsUpgradeAndLogsTheNextChange)
{
    const bool server = GetParam() == Backend::Postgres;
    // Takes away all that the log added: the table and, on a server, the column with each
    // account's last number.
    sql(QStringLiteral("DROP TABLE ChangeLog"));
    if (server)
        sql(QStringLiteral("ALTER TABLE AccountLock DROP COLUMN LastPosition"));
    {
        CShuJuKu db;
        // The recorded version has to go back as well, since it tells the check that the database
        // is an older one.
        ASSERT_EQ(SchemaVersion::record(db.connection(), 3), std::nullopt);
        // A shared server is upgraded by its owner's create-tables, the embedded database by
        // the program at its start.
        ASSERT_TRUE(SchemaCheck::run(db.connection(), QStringLiteral("2018.11.09.03"), server))
            << prompter.shown().join(u'\n').toStdString();
    }
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("分组一")), CShuJuKu::kDone);
    // The upgrade itself writes no entry, so the first change afterwards gets position 1.
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(entries()[0].startsWith(QStringLiteral("1|add|FenZu|"))) << entries()[0].toStdString();
}

QUORVANE_ON_EVERY_BACKEND(ChangeLogTest);

// On a shared server, what an account's role may do with the log, and what it may not.
class ChangeLogRolesTest : public AccountRolesTest {
protected:
    // Leaves each account with one entry at position 1, and both roles' settings saved for the
    // tests.
    void twoAccountsWithAnEntryEach()
    {
        lobby = createLobby();
        mine = registerThrough(lobby, QStringLiteral("zhang01"));
        theirs = registerThrough(lobby, QStringLiteral("lisi02"));
        ASSERT_EQ(logIn(lobby, QStringLiteral("lisi02"), kPassword), 1);
        // Saved right after the login because the next login replaces the current settings.
        theirRole = ConnectionSettings::current();
        ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("他们的分组")), CShuJuKu::kDone);
        ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
        myRole = ConnectionSettings::current();
        ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("我的分组")), CShuJuKu::kDone);
        // Back to the fixture's own connection, so that later plain SQL sees the entries of both
        // accounts.
        database.makeCurrent();
    }

    static QString forged(const char* columns, const char* values)
    {
        // Both additions begin with a comma and go in as text, so ", Position" and ", 100" extend
        // the two lists together. The account is the only bound value.
        return QStringLiteral("INSERT INTO ChangeLog (SortId, Kind, TableName, FirstId, LastId, Summary%1) "
                              "VALUES (?, 'delete', 'YuTang', 1, 1, '删除鱼苗 伪造'%2)")
            .arg(QLatin1String(columns), QLatin1String(values));
    }

    ConnectionSettings lobby;
    ConnectionSettings myRole;
    ConnectionSettings theirRole;
    qint32 mine = 0;
    qint32 theirs = 0;
};

TEST_P(ChangeLogRolesTest, ARoleReadsOnlyItsAccountsEntriesAndAddsThemOnlyAsTheServerNumbersAndDatesThem)
{
    twoAccountsWithAnEntryEach();
    // Has no condition on the account, so it is the server that limits the rows to the role's own.
    const QString summaries = QStringLiteral("SELECT Summary FROM ChangeLog ORDER BY Position");
    EXPECT_EQ(asLogin(myRole, summaries).first, QStringList{QStringLiteral("新增分组 我的分组")});
    EXPECT_EQ(asLogin(theirRole, summaries).first, QStringList{QStringLiteral("新增分组 他们的分组")});

    const struct {
        const char* name;
        QString statement;
        qint32 account;
        // Part of the server's message, which tells the two barriers apart: the log's own rule on
        // the account, and rights the role was not granted. The first case is the very statement
        // that succeeds below for the role's own account.
        const char* refusal;
    } refused[] = {
        {"an entry of another account", forged("", ""), theirs, "own change log"},
        {"a position of its choosing", forged(", Position", ", 100"), mine, "permission denied"},
        {"a time of its choosing", forged(", ChangedAt", ", now() - interval '1 year'"), mine, "permission denied"},
        {"rewriting an entry", QStringLiteral("UPDATE ChangeLog SET Summary = '改写' WHERE SortId = ?"), mine,
         "permission denied"},
        {"removing entries", QStringLiteral("DELETE FROM ChangeLog WHERE SortId = ?"), mine, "permission denied"},
        {"locking entries", QStringLiteral("SELECT Position FROM ChangeLog WHERE SortId = ? FOR UPDATE"), mine,
         "permission denied"},
        {"moving the numbering", QStringLiteral("UPDATE AccountLock SET LastPosition = 0 WHERE SortId = ?"), mine,
         "permission denied"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // asLogin returns the rows and the error text; an empty text means the statement went
        // through.
        const QString refusal = asLogin(myRole, r.statement, {r.account}).second;
        EXPECT_TRUE(refusal.contains(QLatin1String(r.refusal))) << refusal.toStdString();
    }
    // What it may still do: add an entry to its own log, whose words are its own, at the
    // next position and the server's time.
    EXPECT_EQ(asLogin(myRole, forged("", ""), {mine}).second, QString());
    // The new entry has position 2 despite the refused attempts, so those used up no number. A gap
    // would leave a client reading the tail without a result.
    EXPECT_EQ(sql(QStringLiteral("SELECT CAST(Position AS text) || ' ' || Summary || ' ' || "
                                 "CAST(ChangedAt > now() - interval '1 minute' AS text) FROM ChangeLog "
                                 "WHERE SortId = ? ORDER BY Position"),
                  {mine}),
              (QStringList{QStringLiteral("1 新增分组 我的分组 true"), QStringLiteral("2 删除鱼苗 伪造 true")}));
    EXPECT_EQ(sql(QStringLiteral("SELECT Summary FROM ChangeLog WHERE SortId = ?"), {theirs}),
              QStringList{QStringLiteral("新增分组 他们的分组")});
}

TEST_P(ChangeLogRolesTest, NoRoleHoldsAnotherAccountsTurnOrTheWholeLogThroughIt)
{
    twoAccountsWithAnEntryEach();
    OpenTransaction open(myRole);
    ASSERT_EQ(open.error(), QString());
    // One role's transaction, kept open while the other account works, to show whether it can hold
    // that account up.
    QSqlDatabase& holder = open.database();
    // This lock would shut out even readers of the log, for every account.
    EXPECT_FALSE(QSqlQuery(holder).exec(QStringLiteral("LOCK TABLE ChangeLog IN ACCESS EXCLUSIVE MODE")));
    // After an error the server rejects everything until the transaction ends. Without a fresh
    // one, the insert below would fail for that reason and prove nothing.
    holder.rollback();
    // A failed entry for the other account, its transaction left open.
    ASSERT_TRUE(holder.transaction());
    {
        // The block ends the query but not the transaction, which stays open during the login and
        // the save that follow.
        QSqlQuery attempt(holder);
        attempt.prepare(forged("", ""));
        attempt.addBindValue(theirs);
        EXPECT_FALSE(attempt.exec());
    }
    ASSERT_EQ(logIn(lobby, QStringLiteral("lisi02"), kPassword), 1);
    // If the refused insert still held the other account's turn, this save could not go through.
    EXPECT_EQ(CShuJuKu().AddFenZu(QStringLiteral("照样保存")), CShuJuKu::kDone);
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

QUORVANE_ON_EVERY_BACKEND(ChangeLogRolesTest);

} // namespace
