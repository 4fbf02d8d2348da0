/*
 * Checks how LocalCopyStart::confirm brings a stored copy of an account up to date from the
 * server's ChangeLog, or gives it up in favour of a full load. A test takes a copy, changes the
 * database behind it and calls confirm. The outcome holds either the updated copy with its new
 * position, or no copy and a text with the reason, which stays empty when there was no copy to
 * begin with.
 */
#include "store/ChangeLogTail.h"
#include "store/DatabaseConnection.h"
#include "store/LocalCopyStart.h"
#include "tests/support/LocalCopies.h"
#include "tests/support/OperationsFixture.h"

namespace {

// What the server makes of a local copy that passed its file's checks, on a real server.
class LocalCopyConfirmTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base class's SetUp, so nothing is prepared for the other
        // backend.
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "only a team client keeps a local copy";
        OperationsTest::SetUp();
        CShuJuKu db;
        ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), 1);
    }

    static LocalCopyStart::Outcome confirm(const LocalCopy& copy)
    {
        DatabaseConnection connection(ConnectionSettings::current());
        return LocalCopyStart::confirm(copy, connection, QStringLiteral("this-client"));
    }
    qint64 newest()
    {
        CShuJuKu db;
        // Falls back to -1 when the position cannot be read, which makes the comparison in the
        // test fail visibly.
        return ChangeLogTail::newestPosition(db.connection(), kOwner).value_or(-1);
    }
};

TEST_P(LocalCopyConfirmTest, ACopyTakesInWhatWasLoggedAfterItAndEndsAtTheNewestPosition)
{
    // Taken before the two writes, so the new shop and the new name can reach the copy only
    // through the change log.
    const LocalCopy copy = localCopyOfNow(currentOrigin());
    CShuJuKu db;
    ASSERT_EQ(db.AddDianPu(QStringLiteral("后开的店")), 1);
    ASSERT_EQ(db.UpdateDianPu(copy.account.arrDianPu[0], QStringLiteral("改名的店")), 1);
    const LocalCopyStart::Outcome outcome = confirm(copy);
    ASSERT_TRUE(outcome.copy) << outcome.refusal.toStdString();
    EXPECT_TRUE(outcome.refusal.isEmpty());
    EXPECT_EQ(outcome.copy->position, newest());
    ASSERT_EQ(outcome.copy->account.arrDianPu.size(), 2);
    EXPECT_EQ(outcome.copy->account.arrDianPu[0].DianPu, QStringLiteral("改名的店"));
    EXPECT_EQ(outcome.copy->account.arrDianPu[1].DianPu, QStringLiteral("后开的店"));
}

TEST_P(LocalCopyConfirmTest, WhatCannotBeFollowedIsLoadedFromTheServerWithItsReason)
{
    const LocalCopy copy = localCopyOfNow(currentOrigin());
    {
        SCOPED_TRACE("no copy yet");
        DatabaseConnection connection(ConnectionSettings::current());
        const LocalCopyStart::Outcome outcome =
            LocalCopyStart::confirm(LocalCopyFile::Refusal::Missing, connection, QString());
        EXPECT_FALSE(outcome.copy);
        EXPECT_TRUE(outcome.refusal.isEmpty());
    }
    {
        SCOPED_TRACE("the server cannot be asked");
        DatabaseConnection gone(ConnectionSettings::current());
        gone.refuse(QStringLiteral("cut"));
        const LocalCopyStart::Outcome outcome = LocalCopyStart::confirm(copy, gone, QString());
        EXPECT_FALSE(outcome.copy);
        EXPECT_EQ(outcome.refusal, QStringLiteral("没能向服务器核对本机的账号副本,已从服务器读取账号数据"));
    }
    {
        // More changes than twenty reads of a thousand follow: a load is faster.
        SCOPED_TRACE("too many changes since");
        // Twenty reads of a thousand cover 20000 entries, so 20001 is the smallest number that is
        // too many.
        sql(QStringLiteral("INSERT INTO ChangeLog (SortId, Kind, TableName, FirstId, LastId) "
                           "SELECT ?, 'update', 'DianPu', ?, ? FROM generate_series(1, 20001)"),
            {kOwner, copy.account.arrDianPu[0].DianPuId, copy.account.arrDianPu[0].DianPuId});
        const LocalCopyStart::Outcome outcome = confirm(copy);
        EXPECT_FALSE(outcome.copy);
        EXPECT_EQ(outcome.refusal, QStringLiteral("服务器的修改记录已接不上本机的账号副本,已从服务器读取账号数据"));
    }
    {
        // Twenty thousand are still followed.
        SCOPED_TRACE("twenty thousand changes since");
        // Moving the position on by one passes over the first of the 20001 entries and leaves
        // exactly 20000 to follow. The entries from the block above are needed for this, so the
        // two blocks must keep their order.
        LocalCopy later = copy;
        later.position += 1;
        const LocalCopyStart::Outcome outcome = confirm(later);
        ASSERT_TRUE(outcome.copy) << outcome.refusal.toStdString();
        EXPECT_EQ(outcome.copy->position, newest());
    }
}

QUORVANE_ON_EVERY_BACKEND(LocalCopyConfirmTest);

} // namespace
