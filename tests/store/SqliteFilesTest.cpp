/*
 * Opens SQLite databases on real files and reads the permission bits back through fileMode. One
 * path goes through DatabaseConnection, which has to make new folders and files private as it
 * creates them. The other goes through SqliteFiles, which narrows the rights of files that already
 * exist. The fixture gives each test a temporary folder, an umask of 0 and a prompter that records
 * what is shown.
 */
#include "store/SqliteFiles.h"

#include "store/ConnectionSettings.h"
#include "store/DatabaseConnection.h"
#include "store/SqliteJournal.h"
#include "tests/support/FileModes.h"
#include "tests/support/RecordingPrompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The embedded database holds buyers' names, phones and addresses: no other user of the
// machine reads its folder, the file or what SQLite keeps beside it.
class SqliteFilesTest : public ::testing::Test {
protected:
    static ConnectionSettings sqliteAt(const QString& catalog)
    {
        ConnectionSettings s;
        s.driver = QStringLiteral("QSQLITE");
        s.catalog = catalog;
        return s;
    }
    // Makes an empty file, which SQLite accepts as an empty database. The mode is set with chmod,
    // which ignores the umask. A failed ASSERT leaves only this function, not the test that called
    // it.
    static void touch(const QString& path, unsigned mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(setFileMode(path, mode));
    }

    RecordingPrompter prompter;
    QTemporaryDir dir;
    // Under mask 0 a file asked for with 0666 comes out as 0666, not as 0644 as it would under
    // 022, so the umask cannot produce the 0600 expected below. Being the last member, it is
    // destroyed first and the old umask is back before dir is removed.
    ScopedUmask permissive{0};
};

TEST_F(SqliteFilesTest, ANewDatabaseItsFolderAndItsJournalFilesAreTheOwnersOnly)
{
    // Neither share nor share/Quorvane exists yet, so opening the connection has to create both
    // levels.
    const QString catalog = dir.filePath(QStringLiteral("share/Quorvane/quorvane.db"));
    {
        DatabaseConnection connection(sqliteAt(catalog));
        ASSERT_TRUE(connection.isOpen());
        QSqlDatabase db = connection.database();
        ASSERT_EQ(SqliteJournal::useWriteAheadLog(db), std::nullopt);
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t VALUES ('张三 13800000000')")));

        // The modes are read while the connection is open: SQLite removes the -wal and -shm files
        // when the last connection to a database closes.
        EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("share"))), 0700u);
        EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("share/Quorvane"))), 0700u);
        EXPECT_EQ(fileMode(catalog), 0600u);
        ASSERT_TRUE(QFileInfo::exists(catalog + QStringLiteral("-wal")));
        EXPECT_EQ(fileMode(catalog + QStringLiteral("-wal")), 0600u);
        EXPECT_EQ(fileMode(catalog + QStringLiteral("-shm")), 0600u);
    }
    {
        // The rollback journal of a database not in the write-ahead log mode.
        const QString other = dir.filePath(QStringLiteral("share/Quorvane/other.db"));
        DatabaseConnection connection(sqliteAt(other));
        QSqlQuery query(connection.database());
        // PERSIST leaves the -journal file in place after a commit. In the default DELETE mode it
        // would be gone before its mode could be read.
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode=PERSIST")));
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (a TEXT)")));
        ASSERT_TRUE(QFileInfo::exists(other + QStringLiteral("-journal")));
        EXPECT_EQ(fileMode(other + QStringLiteral("-journal")), 0600u);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(SqliteFilesTest, AnExistingDatabaseKeepsItsModeUntilRestricted)
{
    const QString catalog = dir.filePath(QStringLiteral("quorvane.db"));
    touch(catalog, 0644);
    {
        DatabaseConnection connection(sqliteAt(catalog));
        ASSERT_TRUE(connection.isOpen());
    }
    EXPECT_EQ(fileMode(catalog), 0644u);
}

TEST_F(SqliteFilesTest, RestrictingTakesOthersRightsFromTheDatabaseAndTheFilesBesideIt)
{
    const QString folder = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(setFileMode(folder, 0755));
    const QString catalog = folder + QStringLiteral("/quorvane.db");
    // No connection is opened here: the files SQLite would keep beside the database are made by
    // hand, all readable by others.
    for (const QString& file : SqliteFiles::of(catalog))
        touch(file, 0644);

    EXPECT_TRUE(SqliteFiles::restrict(catalog));
    for (const QString& file : SqliteFiles::of(catalog)) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(fileMode(file), 0600u);
    }
    // A folder named with --catalog may be shared with other files: it keeps its mode.
    EXPECT_EQ(fileMode(folder), 0755u);

    // An in-memory database has no file, so both calls succeed without doing anything, and no file
    // called :memory: turns up in the working directory.
    EXPECT_TRUE(SqliteFiles::restrict(QStringLiteral(":memory:")));
    EXPECT_TRUE(SqliteFiles::prepare(QStringLiteral(":memory:")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":memory:")));
}

TEST_F(SqliteFilesTest, RestrictingTheDefaultDatabaseMakesTheProgramsDataFolderTheOwnersOnly)
{
    // In the tests' own data folder (QStandardPaths' test mode), never the user's.
    const QString catalog = ConnectionSettings::defaultDatabaseFile();
    const QString folder = QFileInfo(catalog).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(setFileMode(folder, 0755));
    touch(catalog, 0644);

    EXPECT_TRUE(SqliteFiles::restrict(catalog));
    EXPECT_EQ(fileMode(folder), 0700u);
    EXPECT_EQ(fileMode(catalog), 0600u);
    // This file lies outside the temporary folder, so nothing else here would remove it before the
    // next run.
    QFile::remove(catalog);
}

} // namespace
