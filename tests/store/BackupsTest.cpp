/*
 * Exercises DatabaseBackups on real database files: taking a backup, dropping the oldest,
 * restoring, refusing unusable files and listing what can be restored. Each test stores a buyer
 * through the fixture and backs the database up at a fixed moment; except for the one on how many
 * are kept, they go on to a restore and judge it by its result, the rows and the files in the
 * backup folder. Moments are passed in rather than read from the clock, so the names built from
 * them can be compared exactly.
 */
#include "store/DatabaseBackups.h"
#include "tests/support/FileModes.h"
#include "tests/support/OperationsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class BackupsTest : public OperationsTest {
protected:
    QString databaseFile() const { return database.settings().catalog; }
    // File names carry the moment to the second: t0 gives 20181109-031500, and a restore at
    // t0.addSecs(60) gives 20181109-031600.
    const QDateTime t0 = QDateTime(QDate(2018, 11, 9), QTime(3, 15, 0));
};

TEST_P(BackupsTest, ABackupIsTakenIntoTheFolderBesideTheDatabaseAndTheLastSevenAreKept)
{
    // With no backup taken yet, one is due at once.
    EXPECT_TRUE(DatabaseBackups::isDue(databaseFile(), t0));
    storeStraight(Sample::buyer(QStringLiteral("tb_a")));
    const ScopedUmask everyRight(0); // private only because the backup makes itself so
    for (int day = 0; day < 9; ++day) {
        const DatabaseBackups::Made made = DatabaseBackups::backUp(databaseFile(), t0.addDays(day));
        ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
        EXPECT_EQ(DatabaseBackups::problemWith(made.file), std::nullopt);
        EXPECT_EQ(fileMode(made.file), 0600u);
    }
    EXPECT_EQ(fileMode(DatabaseBackups::folderOf(databaseFile())), 0700u);
    // Nine backups a day apart run from 9 to 17 November. Keeping seven drops days 0 and 1, so the
    // oldest left is t0 plus two days, 11 November. The list runs oldest first, hence first().
    const QStringList kept = DatabaseBackups::list(databaseFile());
    ASSERT_EQ(kept.size(), 7);
    EXPECT_EQ(QFileInfo(kept.first()).fileName(), QStringLiteral("quorvane-20181111-031500.db"));
    EXPECT_EQ(QFileInfo(kept.first()).absolutePath(),
              QFileInfo(databaseFile()).absoluteDir().filePath(QStringLiteral("backups")));
    EXPECT_EQ(DatabaseBackups::newest(databaseFile()), t0.addDays(8));
    // The newest backup is that of day 8: an hour later none is due, a full day later one is.
    EXPECT_FALSE(DatabaseBackups::isDue(databaseFile(), t0.addDays(8).addSecs(3600)));
    EXPECT_TRUE(DatabaseBackups::isDue(databaseFile(), t0.addDays(9)));
}

TEST_P(BackupsTest, ARestoreBringsBackTheBackupAndKeepsTheCurrentDatabase)
{
    storeStraight(Sample::buyer(QStringLiteral("tb_a")));
    const DatabaseBackups::Made made = DatabaseBackups::backUp(databaseFile(), t0);
    ASSERT_TRUE(made.error.isEmpty());
    // Stored after the backup, so the restore has to lose this row; the count of 2 shows that it
    // was there to lose.
    storeStraight(Sample::buyer(QStringLiteral("tb_b")));
    ASSERT_EQ(count(QStringLiteral("YuTang"), kOwner), 2);
    const ScopedUmask everyRight(0);
    EXPECT_EQ(DatabaseBackups::restore(made.file, databaseFile(), t0.addSecs(60)), std::nullopt);
    EXPECT_EQ(sql(QStringLiteral("SELECT WangWang FROM YuTang")), QStringList{QStringLiteral("tb_a")});
    const QString before =
        QDir(DatabaseBackups::folderOf(databaseFile())).filePath(QStringLiteral("before-restore-20181109-031600.db"));
    EXPECT_TRUE(QFileInfo::exists(before));
    EXPECT_EQ(DatabaseBackups::problemWith(before), std::nullopt);
    EXPECT_EQ(fileMode(before), 0600u);
}

TEST_P(BackupsTest, ADamagedFileIsRefusedAndTheDatabaseIsUntouched)
{
    storeStraight(Sample::buyer(QStringLiteral("tb_a")));
    const DatabaseBackups::Made made = DatabaseBackups::backUp(databaseFile(), t0);
    ASSERT_TRUE(made.error.isEmpty());
    storeStraight(Sample::buyer(QStringLiteral("tb_b")));
    const QString folder = DatabaseBackups::folderOf(databaseFile());

    // Pages overwritten in the middle of a copy, a text file, and a database of another program.
    const QString damaged = QDir(folder).filePath(QStringLiteral("damaged.db"));
    // The result needs no check here: if the copy failed, opening with ReadWrite would create an
    // empty file and the size assertion below would stop the test.
    QFile::copy(made.file, damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        ASSERT_GT(size, 8192);
        // Starting at 4096 leaves the beginning of the file, with SQLite's own header, as it was,
        // so the file still looks like a database and the damage shows only further in. In a file
        // of 12288 bytes the writes land at 4096 and 8192.
        for (qint64 at = 4096; at + 512 < size; at += 4096) {
            f.seek(at); // each page's header
            f.write(QByteArray(16, '\x5a'));
        }
    }
    const QString text = QDir(folder).filePath(QStringLiteral("text.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("旺旺名,微信号\n");
    }
    const QString other = QDir(folder).filePath(QStringLiteral("other.db"));
    {
        DatabaseConnection c(ConnectionSettings{QStringLiteral("QSQLITE"), {}, other, {}, {}});
        // SQLite writes nothing to a new file until something is stored in it, so the table is
        // what makes this a real database rather than an empty file.
        QSqlQuery(c.database()).exec(QStringLiteral("CREATE TABLE t (x)"));
    }
    for (const QString& file : {damaged, text, other, folder + QStringLiteral("/missing.db")}) {
        SCOPED_TRACE(file.toStdString());
        const std::optional<QString> problem = DatabaseBackups::restore(file, databaseFile(), t0.addSecs(60));
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->isEmpty());
        // Asked after each file, so a refusal that came too late, with the rows already replaced,
        // is pinned on the file that caused it. Both rows must be there, since tb_b is not in the
        // backup.
        EXPECT_EQ(sql(QStringLiteral("SELECT WangWang FROM YuTang ORDER BY YuTangId")),
                  (QStringList{QStringLiteral("tb_a"), QStringLiteral("tb_b")}));
    }
    // A refused restore must not leave a copy of the current database behind either.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("before-restore-20181109-031600.db"))));
}

TEST_P(BackupsTest, BackupsAreFilesOfTheirOwnAndARestoreLeavesNothingBesideThem)
{
    storeStraight(Sample::buyer(QStringLiteral("tb_a")));
    const DatabaseBackups::Made made = DatabaseBackups::backUp(databaseFile(), t0);
    ASSERT_TRUE(made.error.isEmpty());
    storeStraight(Sample::buyer(QStringLiteral("tb_b")));
    EXPECT_EQ(DatabaseBackups::restore(made.file, databaseFile(), t0.addSecs(60)), std::nullopt);
    // Read again, as a second restore would.
    EXPECT_EQ(DatabaseBackups::problemWith(made.file), std::nullopt);
    // The list must match exactly, so a leftover -wal, -shm or -journal file fails the test,
    // whether it came from the restore or from problemWith opening the backup again. entryList
    // sorts by name, which puts before-restore ahead of quorvane.
    EXPECT_EQ(QDir(DatabaseBackups::folderOf(databaseFile())).entryList(QDir::Files),
              (QStringList{QStringLiteral("before-restore-20181109-031600.db"),
                           QStringLiteral("quorvane-20181109-031500.db")}));
    // The database itself stays in write-ahead-log mode.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
}

TEST_P(BackupsTest, TheRestorableFilesAreTheBackupsAndTheCopiesKeptBeforeARestoreNewestFirst)
{
    storeStraight(Sample::buyer(QStringLiteral("tb_a")));
    const QString first = DatabaseBackups::backUp(databaseFile(), t0).file;
    const QString second = DatabaseBackups::backUp(databaseFile(), t0.addDays(1)).file;
    ASSERT_EQ(DatabaseBackups::restore(first, databaseFile(), t0.addDays(1).addSecs(60)), std::nullopt);
    // Neither a file of another name nor one whose name holds no moment.
    const QString folder = DatabaseBackups::folderOf(databaseFile());
    // Both copies hold the bytes of a good backup, so only their names can keep them out of the
    // list.
    QFile::copy(first, QDir(folder).filePath(QStringLiteral("copy.db")));
    QFile::copy(first, QDir(folder).filePath(QStringLiteral("quorvane-old.db")));

    using Kind = DatabaseBackups::Backup::Kind;
    const QList<DatabaseBackups::Backup> backups = DatabaseBackups::restorable(databaseFile());
    ASSERT_EQ(backups.size(), 3);
    const QString kept = QDir(folder).filePath(QStringLiteral("before-restore-20181110-031600.db"));
    // The order follows the moment, not the name: the copy made by the restore is a minute younger
    // than the second backup and comes first, while sorting by name would put it at one end or the
    // other by its prefix.
    const struct {
        QString file;
        QDateTime taken;
        Kind kind;
    } expected[] = {{kept, t0.addDays(1).addSecs(60), Kind::BeforeRestore},
                    {second, t0.addDays(1), Kind::Regular},
                    {first, t0, Kind::Regular}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(backups[i].file, expected[i].file);
        EXPECT_EQ(backups[i].taken, expected[i].taken);
        EXPECT_EQ(backups[i].kind, expected[i].kind);
        EXPECT_EQ(backups[i].bytes, QFileInfo(expected[i].file).size());
        EXPECT_GT(backups[i].bytes, 0);
    }
}

QUORVANE_ON_SQLITE(BackupsTest);

} // namespace
