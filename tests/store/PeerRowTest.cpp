/*
 * Reads back from the database the row that a change notice names, and checks what comes out. The
 * message number picks the table, the id or the range picks the rows, and the owner's account
 * limits them; the notice's xid travels along into the result. A read ends in one of three ways
 * that must stay apart: a row, a row that is absent, or no result because the query failed. The
 * tests store records directly, build a notice, and compare the fields read with those stored.
 */
#include "store/PeerRow.h"

#include "tests/support/OperationsFixture.h"
#include "tests/support/RecordFields.h"

namespace {

// The xid is a fixed value, so that readBack can check that it arrives unchanged in the row read.
PeerChange::Received noticeOf(int message, qint32 id)
{
    PeerChange::Received notice;
    notice.message = message;
    notice.id = id;
    notice.xid = 42;
    return notice;
}

// Both ends belong to the range, and the notice's own id is the first of them.
PeerChange::Received batchOf(qint32 first, qint32 last)
{
    PeerChange::Received notice = noticeOf(WM_YUTANG_ADD_BATCH, first);
    notice.buyers = PeerChange::Received::BuyerRange{first, last};
    return notice;
}

// How a client reads back the row another client's notice names, on its own connection.
class PeerRowTest : public OperationsTest {
protected:
    // The row of message's table with id, as read: its fields, or "absent".
    template <typename Record>
    QString readBack(int message, qint32 id)
    {
        CShuJuKu connection;
        const std::optional<PeerRow> read = PeerRows::read(connection.connection(), kOwner, noticeOf(message, id));
        // PeerReconcile turns an absent row into a deletion, so a read that failed must not look
        // like one.
        if (!read)
            return QStringLiteral("not read");
        EXPECT_EQ(read->xid, 42u);
        const RowNow<Record>* now = std::get_if<RowNow<Record>>(&read->state);
        // get_if gives null when the message number led to a row of a different record type.
        if (!now)
            return QStringLiteral("another table");
        // The id is part of the state even when there is no row, since an absent record could not
        // supply it.
        EXPECT_EQ(now->id, id);
        return now->row ? fieldsOf(*now->row) : QStringLiteral("absent");
    }

    // Stores record for the owner and for the other account, and reads each back under
    // every message number of its table.
    template <typename Record>
    void expectReadBackOfTheOwnersRowOnly(Record record, std::initializer_list<int> messages)
    {
        // This helper runs for many tables, so a failure needs the table's name to be traced back
        // to its call.
        SCOPED_TRACE(recordTable<Record>().table.toStdString());
        const RecordTable<Record>& t = recordTable<Record>();
        const qint32 own = storeStraight(record);
        const qint32 others = storeStraight(record, kOther);
        // Puts the id given by the database into the record, as the row read back will carry it;
        // without this the field texts would differ.
        t.field(t.idColumn).read(record, own);
        for (const int message : messages) {
            // The row still exists under the delete message too and must come back with its
            // fields: the message chooses the table, and the database decides whether the row is
            // there.
            EXPECT_EQ(readBack<Record>(message, own), fieldsOf(record)) << message;
            // A row of another account counts as absent, just like an id that was not stored at
            // all.
            EXPECT_EQ(readBack<Record>(message, others), QStringLiteral("absent")) << message;
            EXPECT_EQ(readBack<Record>(message, others + 1000), QStringLiteral("absent")) << message;
        }
    }
};

TEST_P(PeerRowTest, EveryTableIsReadByIdAmongTheAccountsRowsOnly)
{
    CYuTang buyer = Sample::buyer(QStringLiteral("买家甲"));
    buyer.XinYu = 7;
    expectReadBackOfTheOwnersRowOnly(buyer, {WM_YUTANG_ADD, WM_YUTANG_UPDATE, WM_YUTANG_DELETE});
    CGuiShuWeiXin weixin;
    weixin.WeiXin = QStringLiteral("小号");
    expectReadBackOfTheOwnersRowOnly(weixin, {WM_WEIXIN_ADD, WM_WEIXIN_UPDATE, WM_WEIXIN_DELETE});
    CDianPu shop;
    shop.DianPu = QStringLiteral("旗舰店");
    expectReadBackOfTheOwnersRowOnly(shop, {WM_DIANPU_ADD, WM_DIANPU_UPDATE, WM_DIANPU_DELETE});
    expectReadBackOfTheOwnersRowOnly(Sample::item(3, QStringLiteral("A-1")), {WM_HUOHAO_ADD, WM_HUOHAO_UPDATE, WM_HUOHAO_DELETE});
    CGuanJianZi keyword;
    keyword.HuoHaoId = 4;
    keyword.GuanJianZi = QStringLiteral("连衣裙");
    expectReadBackOfTheOwnersRowOnly(keyword, {WM_GUANJIANZI_ADD, WM_GUANJIANZI_UPDATE, WM_GUANJIANZI_DELETE});
    // Uses 29 February of a leap year, a date that exists in few years.
    CRenWu task = Sample::task(3, 5, 2024, 2, 29);
    task.YongJin = 12;
    expectReadBackOfTheOwnersRowOnly(task, {WM_RENWU_ADD, WM_RENWU_UPDATE, WM_RENWU_DELETE});
    CFenZu group;
    group.FenZu = QStringLiteral("催付");
    expectReadBackOfTheOwnersRowOnly(group, {WM_FENZU_ADD, WM_FENZU_DELETE});
    CDuanYu phrase;
    phrase.FenZuId = 1;
    // The emoji lies outside the basic plane, so it takes two UTF-16 units and four bytes in
    // UTF-8.
    phrase.DuanYu = QStringLiteral("记得好评😊");
    expectReadBackOfTheOwnersRowOnly(phrase, {WM_DUANYU_ADD, WM_DUANYU_DELETE});
}

TEST_P(PeerRowTest, ABatchIsReadInItsRangeAmongTheAccountsBuyersOnly)
{
    const qint32 first = storeStraight(Sample::buyer(QStringLiteral("甲")));
    // Stored between the owner's two buyers, so its id falls inside the range. With ids 1, 2 and 3
    // the range is 1 to 3, and only 1 and 3 may be read.
    storeStraight(Sample::buyer(QStringLiteral("别家")), kOther);
    const qint32 last = storeStraight(Sample::buyer(QStringLiteral("乙")));
    CShuJuKu connection;
    const std::optional<PeerRow> read = PeerRows::read(connection.connection(), kOwner, batchOf(first, last));
    ASSERT_TRUE(read);
    const BuyersNow& batch = std::get<BuyersNow>(read->state);
    // Stops the test here if the size is wrong, as the indexing below would run past the end.
    ASSERT_EQ(batch.buyers.size(), 2);
    EXPECT_EQ(batch.buyers[0].WangWang, QStringLiteral("甲"));
    EXPECT_EQ(batch.buyers[1].WangWang, QStringLiteral("乙"));
}

TEST_P(PeerRowTest, ARowThatCannotBeReadIsNoRow)
{
    CDianPu shop;
    shop.DianPu = QStringLiteral("旗舰店");
    const qint32 id = storeStraight(shop);
    // With its table renamed the query itself fails, although the row still exists.
    sql(QStringLiteral("ALTER TABLE DianPu RENAME TO DianPuAway"));
    EXPECT_EQ(readBack<CDianPu>(WM_DIANPU_UPDATE, id), QStringLiteral("not read"));
    // Puts the table back under its name for whatever uses the database next.
    sql(QStringLiteral("ALTER TABLE DianPuAway RENAME TO DianPu"));
}

// A TEST_P body runs only once it is instantiated; here the backend is the parameter.
QUORVANE_ON_EVERY_BACKEND(PeerRowTest);

} // namespace
