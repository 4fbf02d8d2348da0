/*
 * Checks on the server backend what a client gets when it reads its account's log after a
 * position. Entries are inserted with plain SQL, then read on a fresh connection as "this-client",
 * which yields one change per foreign entry along with the present state of the rows it names.
 * Each result gives in upTo the position to pass to the next read, and in more whether that read
 * is needed. A log or row that cannot be read completely gives no result at all, so a client never
 * moves past a change it missed.
 */
#include "store/ChangeLogTail.h"

#include "store/PostgresRows.h"
#include "tests/support/OperationsFixture.h"
#include "tests/support/RecordFields.h"

namespace {

// How a client reads the account's change log after a position, and the rows its entries
// name, on its own connection.
class ChangeLogTailTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so on the embedded backend neither the base SetUp
        // nor the test body runs.
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "clients of the embedded database are alone";
        OperationsTest::SetUp();
    }

    // An entry of account naming table's rows first to last, as another tool could write it.
    void logEntry(const QString& kind, const QString& table, qint32 first, qint32 last, qint32 account = kOwner,
                  const QString& operation = QStringLiteral("another-client/1"))
    {
        // Position is left out because the server numbers the entries, separately for each
        // account. The part of Operation before the slash decides whose change it is:
        // "this-client/7" would be the reader's own.
        sql(QStringLiteral("INSERT INTO ChangeLog (SortId, Kind, TableName, FirstId, LastId, Operation) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {account, kind, table, first, last, operation});
    }

    // The default limit is far above what the tests log, so a read is cut short only where a test
    // passes its own. The connection object is gone when the caller looks at the result.
    std::optional<ChangeLogTail::Tail> tailAfter(qint64 position, int limit = 1000)
    {
        CShuJuKu connection;
        return ChangeLogTail::read(postgresHandle(connection.connection().database()), kOwner, position, limit,
                                   QStringLiteral("this-client"));
    }

    // Stores record for the owner and for the other account, logs an update of each and
    // of an id no row has, and reads them back.
    template <typename Record>
    void expectReadBackOfTheOwnersRowOnly(Record record)
    {
        const RecordTable<Record>& t = recordTable<Record>();
        SCOPED_TRACE(t.table.toStdString());
        const qint32 own = storeStraight(record);
        const qint32 others = storeStraight(record, kOther);
        // Puts the id the database gave into the local copy, so that it can be compared field by
        // field with the row read back.
        t.field(t.idColumn).read(record, own);
        // Starts at the present end of the log, because one test calls this for eight tables in
        // turn and each call must see its own three entries only.
        const qint64 before = tailAfter(0)->upTo;
        for (const qint32 id : {own, others, others + 1000})
            logEntry(QStringLiteral("update"), t.table, id, id);
        const std::optional<ChangeLogTail::Tail> tail = tailAfter(before);
        ASSERT_TRUE(tail);
        ASSERT_EQ(tail->changes.size(), 3u);
        QStringList read;
        for (const PeerRow& change : tail->changes) {
            // The table name in the entry decides which alternative the state holds; a row of
            // another type gives null here.
            const RowNow<Record>* now = std::get_if<RowNow<Record>>(&change.state);
            ASSERT_TRUE(now);
            read << (now->row ? fieldsOf(*now->row) : QStringLiteral("absent"));
        }
        // Another account's row and a row that does not exist look the same to the reader.
        EXPECT_EQ(read, (QStringList{fieldsOf(record), QStringLiteral("absent"), QStringLiteral("absent")}));
        // The id is there even without a row, so the reader can tell which record is gone.
        EXPECT_EQ(std::get<RowNow<Record>>(tail->changes[1].state).id, others);
    }
};

TEST_P(ChangeLogTailTest, EveryTableIsReadByIdAmongTheAccountsRowsOnly)
{
    CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    buyer.XinYu = 7;
    expectReadBackOfTheOwnersRowOnly(buyer);
    CGuiShuWeiXin weixin;
    weixin.WeiXin = QStringLiteral("小号");
    expectReadBackOfTheOwnersRowOnly(weixin);
    CDianPu shop;
    shop.DianPu = QStringLiteral("旗舰店");
    expectReadBackOfTheOwnersRowOnly(shop);
    expectReadBackOfTheOwnersRowOnly(Sample::item(3, QStringLiteral("A-1")));
    CGuanJianZi keyword;
    keyword.HuoHaoId = 4;
    keyword.GuanJianZi = QStringLiteral("连衣裙");
    expectReadBackOfTheOwnersRowOnly(keyword);
    CRenWu task = Sample::task(3, 5, 2024, 2, 29);
    task.YongJin = 12;
    expectReadBackOfTheOwnersRowOnly(task);
    CFenZu group;
    group.FenZu = QStringLiteral("催付");
    expectReadBackOfTheOwnersRowOnly(group);
    CDuanYu phrase;
    phrase.FenZuId = 1;
    // The emoji is a surrogate pair in a QString and four bytes in UTF-8, and has to survive both.
    phrase.DuanYu = QStringLiteral("记得好评😊");
    expectReadBackOfTheOwnersRowOnly(phrase);
}

TEST_P(ChangeLogTailTest, ABatchIsReadInItsRangeAmongTheAccountsBuyersOnly)
{
    const qint32 first = storeStraight(Sample::buyer(QStringLiteral("甲")));
    // Stored between the two so that its id lies inside the logged range, where only the account
    // can keep it out.
    storeStraight(Sample::buyer(QStringLiteral("别家")), kOther);
    const qint32 last = storeStraight(Sample::buyer(QStringLiteral("乙")));
    logEntry(QStringLiteral("import"), QStringLiteral("YuTang"), first, last);
    const std::optional<ChangeLogTail::Tail> tail = tailAfter(0);
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->changes.size(), 1u);
    const BuyersNow& batch = std::get<BuyersNow>(tail->changes[0].state);
    ASSERT_EQ(batch.buyers.size(), 2);
    EXPECT_EQ(batch.buyers[0].WangWang, QStringLiteral("甲"));
    EXPECT_EQ(batch.buyers[1].WangWang, QStringLiteral("乙"));
}

TEST_P(ChangeLogTailTest, AReadStopsAtItsLimitAndTheNextGoesOnWithoutLeavingAnythingOut)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("店");
    const qint32 id = storeStraight(shop);
    // Entry 3 is the reader's own. With a limit of 2 the reads cover 1 and 2, then 3 and 4, then
    // 5: the own entry uses up the limit though it is not returned.
    for (int k = 0; k < 5; ++k)
        logEntry(QStringLiteral("update"), QStringLiteral("DianPu"), id, id, kOwner,
                 k == 2 ? QStringLiteral("this-client/7") : QStringLiteral("another-client/%1").arg(k));
    // Must not make the last read claim that more follows.
    logEntry(QStringLiteral("update"), QStringLiteral("DianPu"), id, id, kOther);
    std::vector<qint64> positions;
    qint64 at = 0;
    for (const bool more : {true, true, false}) {
        const std::optional<ChangeLogTail::Tail> tail = tailAfter(at, 2);
        ASSERT_TRUE(tail);
        EXPECT_EQ(tail->more, more);
        for (const PeerRow& change : tail->changes)
            positions.push_back(change.position);
        at = tail->upTo;
    }
    // The client's own change is left out but passed over.
    EXPECT_EQ(positions, (std::vector<qint64>{1, 2, 4, 5}));
    EXPECT_EQ(at, 5);
}

TEST_P(ChangeLogTailTest, ALogThatCannotTellWhatCameAfterThePositionIsNoTail)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("店");
    const qint32 id = storeStraight(shop);
    for (int k = 0; k < 4; ++k)
        logEntry(QStringLiteral("update"), QStringLiteral("DianPu"), id, id);
    // The log ends at 4, so this reader is up to date and gets an empty tail, which is not the
    // same as none.
    ASSERT_TRUE(tailAfter(4));
    EXPECT_FALSE(tailAfter(5)) << "a position the log never reached: another database's";
    EXPECT_FALSE(tailAfter(-1));
    // After 1 the next entry is now 4 instead of 2, while a reader already at 3 still finds 4
    // next.
    sql(QStringLiteral("DELETE FROM ChangeLog WHERE SortId = ? AND Position = 3"), {kOwner});
    EXPECT_FALSE(tailAfter(1)) << "a gap";
    EXPECT_TRUE(tailAfter(3));
    sql(QStringLiteral("DELETE FROM ChangeLog WHERE SortId = ? AND Position <= 2"), {kOwner});
    EXPECT_FALSE(tailAfter(0)) << "pruned past the position";
    logEntry(QStringLiteral("update"), QStringLiteral("Elsewhere"), id, id);
    EXPECT_FALSE(tailAfter(4)) << "a table this program does not know";
}

TEST_P(ChangeLogTailTest, ARowThatCannotBeReadIsNoTail)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("旗舰店");
    const qint32 id = storeStraight(shop);
    logEntry(QStringLiteral("update"), QStringLiteral("DianPu"), id, id);
    // The log itself stays readable and only the named row does not. Once the table is back, the
    // same position works again.
    sql(QStringLiteral("ALTER TABLE DianPu RENAME TO DianPuAway"));
    EXPECT_FALSE(tailAfter(0));
    sql(QStringLiteral("ALTER TABLE DianPuAway RENAME TO DianPu"));
    EXPECT_TRUE(tailAfter(0));
}

QUORVANE_ON_EVERY_BACKEND(ChangeLogTailTest);

} // namespace
