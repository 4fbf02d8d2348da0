// An operator reads the account's log a page at a time, newest first, filtered by kind,
// day and text, on either backend.
#include "store/ChangeHistory.h"
#include "tests/support/AccountRolesFixture.h"

namespace {

class ChangeHistoryPageTest : public OperationsTest {
protected:
    // count entries for account straight into the log: every third one a delete, the rest
    // adds, each saying "条目 i". A server numbers them itself.
    void fill(qint32 account, int count)
    {
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO ChangeLog (SortId, Position, Kind, TableName, FirstId, LastId, Summary) "
                           "SELECT CAST(? AS integer), i, CASE WHEN i % 3 = 0 THEN 'delete' ELSE 'add' END, "
                           "'YuTang', i, i, '条目 ' || CAST(i AS text) FROM n"),
            {count, account});
    }

    // Dates the entry at position to moment, as if it was written then.
    void date(qint64 position, const QDateTime& moment)
    {
        sql(QStringLiteral("UPDATE ChangeLog SET ChangedAt = %1 WHERE SortId = ? AND Position = ?")
                .arg(GetParam() == Backend::Postgres ? QStringLiteral("CAST(? AS timestamp) AT TIME ZONE 'UTC'")
                                                     : QStringLiteral("?")),
            {moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kOwner, position});
    }

    // The summaries of every page that passes filter, page by page.
    QList<QStringList> pages(const ChangeHistory::Filter& filter, int size)
    {
        QList<QStringList> all;
        qint64 before = ChangeHistory::kNewest;
        for (;;) {
            QString error;
            CShuJuKu db;
            const std::optional<ChangeHistory::Page> page =
                ChangeHistory::readPage(db.connection(), kOwner, filter, before, size, &error);
            EXPECT_TRUE(page) << error.toStdString();
            if (!page)
                return all;
            QStringList summaries;
            for (const ChangeHistory::Entry& entry : page->entries)
                summaries << entry.summary;
            all << summaries;
            if (!page->more)
                return all;
            before = page->entries.constLast().position;
        }
    }

    QStringList summariesNewestFirst(const QString& condition = QStringLiteral("1 = 1"))
    {
        return sql(QStringLiteral("SELECT Summary FROM ChangeLog WHERE SortId = ? AND %1 ORDER BY Position DESC")
                       .arg(condition),
                   {kOwner});
    }
};

TEST_P(ChangeHistoryPageTest, PagesWalkTheAccountsEntriesNewestFirstAndOnlyItsOwn)
{
    fill(kOther, 30);
    fill(kOwner, 250);
    const QList<QStringList> walked = pages({}, 100);
    ASSERT_EQ(walked.size(), 3);
    EXPECT_EQ(walked[0].size(), 100);
    EXPECT_EQ(walked[1].size(), 100);
    EXPECT_EQ(walked[2].size(), 50);
    EXPECT_EQ(walked[0].first(), QStringLiteral("条目 250"));
    EXPECT_EQ(walked[0] + walked[1] + walked[2], summariesNewestFirst());

    // A log that fills its last page exactly says that no other follows.
    EXPECT_EQ(pages({}, 125).size(), 2);
}

TEST_P(ChangeHistoryPageTest, AKindADayRangeAndATextEachNarrowTheEntriesAndTogetherToo)
{
    fill(kOwner, 250);
    ChangeHistory::Filter deletes;
    deletes.kind = QStringLiteral("delete");
    const QList<QStringList> deleted = pages(deletes, 50);
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted[0] + deleted[1], summariesNewestFirst(QStringLiteral("Kind = 'delete'")));

    // Entries 10 to 19 at noon on three days; the range takes the last two whole.
    for (int position = 10; position < 20; ++position)
        date(position, QDateTime(QDate(2026, 3, 1 + (position - 10) / 4), QTime(12, 0)));
    ChangeHistory::Filter days;
    days.from = QDate(2026, 3, 2);
    days.to = QDate(2026, 3, 3);
    const QStringList lastTwoDays{QStringLiteral("条目 19"), QStringLiteral("条目 18"), QStringLiteral("条目 17"),
                                  QStringLiteral("条目 16"), QStringLiteral("条目 15"), QStringLiteral("条目 14")};
    EXPECT_EQ(pages(days, 100), QList<QStringList>{lastTwoDays});
    days.kind = QStringLiteral("delete");
    const QStringList deletedThen{QStringLiteral("条目 18"), QStringLiteral("条目 15")};
    EXPECT_EQ(pages(days, 100), QList<QStringList>{deletedThen});

    ChangeHistory::Filter text;
    text.text = QStringLiteral("目 12");
    EXPECT_EQ(pages(text, 5).size(), 3);
    EXPECT_EQ(pages(text, 100).value(0).size(), 11);
    // What the operator types is found as written, never as a pattern.
    text.text = QStringLiteral("%");
    EXPECT_EQ(pages(text, 100), QList<QStringList>{QStringList()});
}

TEST_P(ChangeHistoryPageTest, AFailedReadAnswersTheDatabasesDescription)
{
    sql(QStringLiteral("DROP TABLE ChangeLog"));
    CShuJuKu db;
    QString error;
    EXPECT_EQ(ChangeHistory::readPage(db.connection(), kOwner, {}, ChangeHistory::kNewest, 100, &error), std::nullopt);
    EXPECT_TRUE(error.contains(QStringLiteral("ChangeLog"), Qt::CaseInsensitive)) << error.toStdString();
}

// On a shared server an operator reads the pages under the account's own role, which sees
// its own account's entries only.
class ChangeHistoryPageRolesTest : public AccountRolesTest {};

TEST_P(ChangeHistoryPageRolesTest, AnAccountsRoleReadsItsOwnPagesFilteredAndNoOtherAccountsEntry)
{
    const ConnectionSettings lobby = createLobby();
    const qint32 mine = registerThrough(lobby, QStringLiteral("zhang01"));
    const qint32 theirs = registerThrough(lobby, QStringLiteral("lisi02"));
    ASSERT_EQ(logIn(lobby, QStringLiteral("lisi02"), kPassword), 1);
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("他们的分组")), CShuJuKu::kDone);
    ASSERT_EQ(logIn(lobby, QStringLiteral("zhang01"), kPassword), 1);
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("我的分组")), CShuJuKu::kDone);
    ASSERT_EQ(CShuJuKu().AddFenZu(QStringLiteral("我的第二组")), CShuJuKu::kDone);

    const auto summaries = [](qint32 account, const ChangeHistory::Filter& filter) {
        CShuJuKu db;
        QString error;
        const std::optional<ChangeHistory::Page> page =
            ChangeHistory::readPage(db.connection(), account, filter, ChangeHistory::kNewest, 1, &error);
        EXPECT_TRUE(page) << error.toStdString();
        QStringList texts;
        for (const ChangeHistory::Entry& entry : page ? page->entries : QList<ChangeHistory::Entry>())
            texts << entry.summary;
        return std::pair{texts, page && page->more};
    };
    EXPECT_EQ(summaries(mine, {}), std::pair(QStringList{QStringLiteral("新增分组 我的第二组")}, true));
    ChangeHistory::Filter filter;
    filter.kind = QStringLiteral("add");
    filter.from = QDate::currentDate().addDays(-1);
    filter.to = QDate::currentDate().addDays(1);
    filter.text = QStringLiteral("我的分组");
    EXPECT_EQ(summaries(mine, filter), std::pair(QStringList{QStringLiteral("新增分组 我的分组")}, false));
    EXPECT_EQ(summaries(theirs, {}), std::pair(QStringList(), false));
    database.makeCurrent();
}

} // namespace

QUORVANE_ON_EVERY_BACKEND(ChangeHistoryPageTest);
QUORVANE_ON_EVERY_BACKEND(ChangeHistoryPageRolesTest);
