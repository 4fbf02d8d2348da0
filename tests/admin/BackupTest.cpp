/*
 * Runs the `backup` command inside the test process and checks the file it leaves, or that it
 * leaves none. Targets lie in a temporary folder belonging to the test, so listing that folder
 * reveals stray files. A finished backup is opened as an ordinary SQLite database through
 * `backupFile` and `sqlAs` and compared with the live one. The copying tests skip themselves on
 * PostgreSQL; the last test runs only there, where the command refuses and prints a pg_dump line
 * instead.
 */
#include "tests/admin/AdminFixture.h"
#include "tests/support/FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class BackupTest : public AdminTest {
protected:
    // Makes the schema directly and not through `create-tables`, so a fault in that command does
    // not show up here as a failed backup.
    void SetUp() override { database.createSchema(); }

    Result backUp(const QString& target) { return admin({QStringLiteral("backup"), target}); }

    // The settings that open a backup file as a database.
    static ConnectionSettings backupFile(const QString& path)
    {
        // An SQLite file needs only driver and path; server, login and password keep their
        // defaults.
        ConnectionSettings s;
        s.driver = QStringLiteral("QSQLITE");
        s.catalog = path;
        return s;
    }

    // Without QDir::Hidden a leftover temporary file whose name starts with a dot would go
    // unnoticed.
    QStringList filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir backups;
};

TEST_P(BackupTest, CopiesWhatIsCommittedWhileAnotherClientIsWriting)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "a PostgreSQL database is backed up with pg_dump";
    sql(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (1, '旗舰店')"));
    // Another client is in the middle of a change when the backup runs.
    DatabaseConnection client(database.settings());
    QSqlQuery writing(client.database());
    // IMMEDIATE takes SQLite's write lock at once, and the transaction stays open until after the
    // backup, so the copy has to be made beside a live writer.
    ASSERT_TRUE(writing.exec(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(writing.exec(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (1, '专卖店')")));

    const QString target = backups.filePath(QStringLiteral("quorvane-backup.db"));
    // The lambda limits the umask to this one call. With umask 0 an ordinarily created file would
    // come out as 0666, so the 0600 checked at the end must be the command's own doing.
    const Result r = [&] {
        // However permissive the umask, the backup is made the owner's only.
        const ScopedUmask permissive(0);
        return backUp(target);
    }();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Backed up %1 to %2 (").arg(database.settings().catalog, target)))
        << r.out.toStdString();
    // Committed only after the backup has returned: the backup must hold the first shop alone,
    // while the live database ends up with two.
    ASSERT_TRUE(writing.exec(QStringLiteral("COMMIT")));

    EXPECT_EQ(sqlAs(backupFile(target), QStringLiteral("SELECT DianPu FROM DianPu")),
              QStringList{QStringLiteral("旗舰店")});
    EXPECT_EQ(sqlAs(backupFile(target), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM DianPu")), QStringList{QStringLiteral("2")});
    // A backup holds the buyers' personal details: only its owner reads it.
    EXPECT_EQ(fileMode(target), 0600u);
}

TEST_P(BackupTest, AFailedBackupLeavesNoHalfFileAndKeepsTheOlderBackup)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "a PostgreSQL database is backed up with pg_dump";
    const QString target = backups.filePath(QStringLiteral("quorvane-backup.db"));
    ASSERT_EQ(backUp(target).code, 0);
    // A file that cannot be opened yields an empty array, which makes the comparison at the end
    // fail, since a backup is never empty.
    const QByteArray older = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // The database file has been overwritten with something that is not a database.
    {
        // The inner block closes the file, and so flushes it, before the backup reads it. The 8192
        // bytes of 'x' lack the header every SQLite file starts with.
        QFile damaged(database.settings().catalog);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(QByteArray(8192, 'x'));
    }
    // A leftover write-ahead log could let SQLite recover old pages over the damaged file, and the
    // backup might then succeed.
    QFile::remove(database.settings().catalog + QStringLiteral("-wal"));
    QFile::remove(database.settings().catalog + QStringLiteral("-shm"));
    const Result r = backUp(target);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Backup of %1 failed").arg(database.settings().catalog)))
        << r.err.toStdString();
    // The exact list shows both that the older backup is still there and that no partial file lies
    // beside it.
    EXPECT_EQ(filesIn(backups.path()), QStringList{QStringLiteral("quorvane-backup.db")});
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), older);
}

TEST_P(BackupTest, ATargetThatCannotBeTheBackupIsRefused)
{
    if (GetParam() != Backend::Sqlite)
        GTEST_SKIP() << "a PostgreSQL database is backed up with pg_dump";
    struct Case {
        QString target;
        int code;
        QString says;
    };
    const QString source = database.settings().catalog;
    // Code 2 marks a target that is wrong in itself, code 1 a write that failed. The `/./`
    // spelling names the same file by another text, so comparing the strings is not enough; the
    // `-wal` file is part of the database, and writing over it would damage it.
    const std::vector<Case> cases = {
        {source, 2, QStringLiteral("is the database itself")},
        {QFileInfo(source).absolutePath() + QStringLiteral("/./") + QFileInfo(source).fileName(), 2,
         QStringLiteral("is the database itself")},
        {source + QStringLiteral("-wal"), 2, QStringLiteral("is the database itself")},
        {backups.path(), 2, QStringLiteral("is a folder")},
        {backups.filePath(QStringLiteral("no/such/folder/backup.db")), 1, QStringLiteral("Could not write beside")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Result r = backUp(c.target);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_TRUE(filesIn(backups.path()).isEmpty());
    // The live database must have survived being named as its own target.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

TEST_P(BackupTest, APostgresDatabaseIsNotCopiedButTheAdministratorIsToldHow)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an embedded database is copied";
    ConnectionSettings s = database.settings();
    // A distinctive password to search the output for.
    s.password = QStringLiteral("Pw-Never-Shown-42");
    const QString target = backups.filePath(QStringLiteral("team.dump"));
    const Result r = adminAs(s, {QStringLiteral("backup"), target});
    EXPECT_EQ(r.code, 2);
    // With the server's CA, pg_dump is told to verify the server as the program does.
    const QString tls = s.caFile.isEmpty() ? QString()
                                           : QStringLiteral("PGSSLMODE=verify-full PGSSLROOTCERT='%1' "
                                                            "PGCHANNELBINDING=require ")
                                                 .arg(s.caFile);
    // The `arg` calls apply to the pg_dump pattern alone and `tls` is joined on afterwards, so a
    // percent sign in the CA path is not taken for a placeholder. The last call fills %3 to %5 in
    // one pass, which protects the login, target and catalog from each other in the same way.
    EXPECT_TRUE(r.err.contains(tls + QStringLiteral("pg_dump --host='%1' --port=%2 --username='%3' --format=custom "
                                              "--file='%4' '%5'")
                                   .arg(s.serverAddress().host)
                                   .arg(*s.serverAddress().port)
                                   .arg(s.loginName, target, s.catalog)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(s.password) || r.out.contains(s.password));
    EXPECT_TRUE(filesIn(backups.path()).isEmpty());
}

QUORVANE_ON_EVERY_BACKEND(BackupTest);

} // namespace
