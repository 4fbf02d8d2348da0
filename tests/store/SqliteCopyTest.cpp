/*
 * Exercises opening SQLite files and copying one database into another. SqliteCopy::open gives a
 * handle that frees itself, SqliteCopy::copy takes the two raw connections and answers the number
 * of pages copied, and both report a failure through the error text. The fixture makes its files
 * in a temporary folder.
 */
#include "store/SqliteCopy.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SqliteCopyTest : public ::testing::Test {
protected:
    SqliteCopy::Handle create(const QString& name)
    {
        QString error;
        SqliteCopy::Handle db =
            SqliteCopy::open(folder.filePath(name), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &error);
        EXPECT_TRUE(db) << error.toStdString();
        return db;
    }

    // Answers the first column of the first row, or -1 when there is none. A statement that does
    // not compile stays null, which SQLite's step and finalize accept, so that gives -1 too.
    static qint64 integer(sqlite3* db, const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

    QTemporaryDir folder;
};

TEST_F(SqliteCopyTest, EveryPageOfTheSourceReachesTheTarget)
{
    const SqliteCopy::Handle source = create(QStringLiteral("source.db"));
    ASSERT_EQ(sqlite3_exec(source.get(),
                           "CREATE TABLE DianPu (DianPu TEXT); INSERT INTO DianPu VALUES ('旗舰店'), ('专卖店')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const SqliteCopy::Handle target = create(QStringLiteral("target.db"));

    QString error;
    const std::optional<int> pages = SqliteCopy::copy(source.get(), target.get(), &error);
    ASSERT_TRUE(pages) << error.toStdString();
    // As many pages as the source has, so none was left out.
    EXPECT_EQ(*pages, integer(source.get(), "PRAGMA page_count"));
    EXPECT_EQ(integer(target.get(), "SELECT count(*) FROM DianPu"), 2);
}

TEST_F(SqliteCopyTest, ASourceThatIsNoDatabaseCopiesNothingAndSaysWhy)
{
    {
        QFile garbage(folder.filePath(QStringLiteral("source.db")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }
    QString error;
    // SQLite reads the header only when it first needs a page, so opening this file succeeds and
    // the failure comes with the copy.
    const SqliteCopy::Handle source =
        SqliteCopy::open(folder.filePath(QStringLiteral("source.db")), SQLITE_OPEN_READONLY, &error);
    ASSERT_TRUE(source) << error.toStdString();
    const SqliteCopy::Handle target = create(QStringLiteral("target.db"));

    EXPECT_EQ(SqliteCopy::copy(source.get(), target.get(), &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    // 0 rather than -1: the target is still a readable, empty database.
    EXPECT_EQ(integer(target.get(), "SELECT count(*) FROM sqlite_master"), 0);
}

TEST_F(SqliteCopyTest, AFileThatCannotBeOpenedSaysWhy)
{
    QString error;
    EXPECT_FALSE(SqliteCopy::open(folder.filePath(QStringLiteral("no/such/folder.db")), SQLITE_OPEN_READONLY, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
