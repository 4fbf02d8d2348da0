/*
 * Checks what `history` prints and what `prune-history` reports for an account with two known
 * changes. SetUp produces the changes through CShuJuKu: it registers an account, logs in, adds a
 * shop and renames it. The tests then run the admin commands in the same process and compare the
 * lines with the ids SetUp kept. The logged-in account's id lives in the global `g_nSortId`, which
 * outlasts a test, so both SetUp and TearDown reset it.
 */
#include "store/CShuJuKu.h"
#include "tests/admin/AdminFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class HistoryTest : public AdminTest {
protected:
    void SetUp() override
    {
        database.createSchema();
        CShuJuKu db(database.settings());
        ASSERT_EQ(db.Register(QStringLiteral("zhang01"), QStringLiteral("Secret1"), QStringLiteral("张三"),
                              QStringLiteral("13800000000"), QStringLiteral("1234"), QStringLiteral("问"),
                              QStringLiteral("答")),
                  CShuJuKu::kRegistered);
        // A successful login leaves the account's id in `g_nSortId`; it is copied here because
        // SetUp clears the global at its end.
        ASSERT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Secret1")), CShuJuKu::kLoggedIn);
        account = g_nSortId;
        ASSERT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kDone);
        CDianPu shop;
        // `AddDianPu` returns only a status, so the id is read back from the table; the database
        // is fresh, so the one row is this shop.
        shop.DianPuId = sql(QStringLiteral("SELECT DianPuId FROM DianPu")).value(0).toInt();
        shop.DianPu = QStringLiteral("旗舰店");
        // A name that would clear the administrator's screen.
        ASSERT_EQ(db.UpdateDianPu(shop, QStringLiteral("店\x1b[2J")), CShuJuKu::kDone);
        shopId = shop.DianPuId;
        g_nSortId = 0;
    }
    // Still needed although SetUp resets the global: a failed ASSERT there leaves early, and
    // TearDown runs all the same.
    void TearDown() override { g_nSortId = 0; }

    Result history(const QStringList& more = {})
    {
        return admin(QStringList{QStringLiteral("history"), QStringLiteral("zhang01")} + more);
    }

    // The numeric id of zhang01, for asking for the same history by id instead of by name.
    qint32 account = 0;
    qint32 shopId = 0;
};

TEST_P(HistoryTest, PrintsTheAccountsEntriesOldestFirstWithTheirTextsMadeHarmless)
{
    const Result r = history();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The output ends in a newline, which would otherwise add an empty last piece. Three lines are
    // the heading and two entries, so registering and logging in are not listed.
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Position\tTime\tKind\tTable\tIds\tClient\tMachine\tSummary"));
    // SetUp made the changes from this process, so the client column names the test executable and
    // not quorvane-admin.
    const QString client = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u' ' +
                           QStringLiteral("2018.11.09.03");
    const struct {
        QString position;
        QString kind;
        QString summary;
    } expected[] = {
        {QStringLiteral("1"), QStringLiteral("add"), QStringLiteral("新增店铺 旗舰店")},
        {QStringLiteral("2"), QStringLiteral("update"), QStringLiteral("店铺 旗舰店 改名为 店\\u001b[2J")},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QStringList fields = lines[i + 1].split(u'\t');
        // Stops before the indexing below if a column is missing or a tab inside a text has added
        // one.
        ASSERT_EQ(fields.size(), 8) << lines[i + 1].toStdString();
        EXPECT_EQ(fields[0], expected[i].position);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(fields[1])
                        .hasMatch())
            << fields[1].toStdString();
        EXPECT_EQ(fields[2], expected[i].kind);
        EXPECT_EQ(fields[3], QStringLiteral("DianPu"));
        EXPECT_EQ(fields[4], QString::number(shopId));
        EXPECT_EQ(fields[5], client);
        EXPECT_TRUE(fields[6].contains(u'@')) << fields[6].toStdString();
        EXPECT_EQ(fields[7], expected[i].summary);
    }
    EXPECT_FALSE(r.out.contains(QChar(0x1b)));

    // The account by its id prints the same; a day after today's none, today's both.
    EXPECT_EQ(admin({QStringLiteral("history"), QString::number(account)}).out, r.out);
    // `--since` includes the day it names: entries made on the 5th appear for the 5th, and for the
    // 6th only the heading is left.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(history({QStringLiteral("--since"), today}).out, r.out);
    EXPECT_EQ(history({QStringLiteral("--since"), QDate::currentDate().addDays(1).toString(Qt::ISODate)}).out,
              lines[0] + u'\n');
}

TEST_P(HistoryTest, ABadDayOrAnUnknownAccountIsRefusedAndPruningSaysWhatItRemoved)
{
    // A month that does not exist, a word, and a real date without its leading zeros: the form is
    // as strict as the message says.
    for (const QString& day : {QStringLiteral("2026-13-01"), QStringLiteral("yesterday"), QStringLiteral("2026-1-5")}) {
        SCOPED_TRACE(day.toStdString());
        const Result r = history({QStringLiteral("--since"), day});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("--since takes a day as YYYY-MM-DD"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    const Result unknown = admin({QStringLiteral("history"), QStringLiteral("nobody99")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("No account \"nobody99\""))) << unknown.err.toStdString();

    const Result pruned = admin({QStringLiteral("prune-history")});
    ASSERT_EQ(pruned.code, 0) << pruned.err.toStdString();
    // The entries are only moments old, far inside the 90 days, so nothing may go; the count below
    // confirms that both are still there.
    EXPECT_EQ(pruned.out, QStringLiteral("Removed 0 change log entries; each account keeps its last 90 days and at "
                                         "least its newest 1000000 entries.\n"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM ChangeLog")), QStringList{QStringLiteral("2")});
}

QUORVANE_ON_EVERY_BACKEND(HistoryTest);

} // namespace
