#include "app/CTarnwickApp.h"
#include "app/CommandLine.h"
#include "app/DatabaseSetup.h"
#include "store/CShuJuKu.h"
#include "store/ConnectionOptions.h"
#include "store/SqliteFiles.h"
#include "tests/support/FileModes.h"
#include "tests/support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

class StartUpTest : public ::testing::Test {
protected:
    // Only the catalog is set, so the other settings keep their defaults. A test that needs
    // another connection calls store() again before it builds its program.
    void SetUp() override { store(withCatalog(databaseFile)); }

    static ConnectionSettings withCatalog(const QString& catalog)
    {
        ConnectionSettings s;
        s.catalog = catalog;
        return s;
    }
    // Makes s the program's connection settings.
    void store(const ConnectionSettings& s)
    {
        // The destructor writes out pending values, so the file is complete before a program reads
        // it.
        QSettings settings(settingsFile, QSettings::IniFormat);
        // A failed ASSERT leaves only store() itself. After SetUp googletest then skips the test
        // body, but a body that calls store() directly carries on.
        ASSERT_TRUE(s.save(settings));
    }

    // Runs "quorvane --configure-database <options> --password-stdin" with the password
    // typed on standard input and the settings going to file; answers its exit code and
    // leaves what it printed in output.
    static int configure(const QStringList& options, QString input, const QString& file, QString& output)
    {
        // The stream needs a string it may modify, which is why input is taken by value.
        QTextStream in(&input);
        QTextStream out(&output);
        const QStringList args = QStringList{QStringLiteral("quorvane"), QStringLiteral("--configure-database")} +
                                 options + QStringList{QStringLiteral("--password-stdin")};
        // An empty answer becomes -1, which cannot be mistaken for the exit codes 0 and 1 the
        // tests expect.
        return CommandLine::answer(args, in, out, file).value_or(-1);
    }

    RecordingPrompter prompter;
    // Must stay above the two paths: members are initialised in declaration order and both paths
    // are built from this folder.
    QTemporaryDir dir;
    QString settingsFile = dir.filePath(QStringLiteral("Quorvane.ini"));
    // Nothing in the fixture makes the data folder, so the first start has to create it as well as
    // the file.
    QString databaseFile = dir.filePath(QStringLiteral("data/quorvane.db"));
};

TEST_F(StartUpTest, FirstStartCreatesTheDatabaseWithItsSchema)
{
    CTarnwickApp program(dir.path(), settingsFile);
    EXPECT_EQ(program.prepare(), std::nullopt);
    EXPECT_TRUE(prompter.shown().isEmpty());
    ASSERT_TRUE(QFile::exists(databaseFile));

    // Connects with the current settings rather than the fixture's own, so the row also shows
    // which connection prepare() left in force.
    CShuJuKu db(ConnectionSettings::current());
    QSqlQuery query(db.connection().database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT BanBen FROM GengXin")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("2018.11.09.03"));
}

TEST_F(StartUpTest, TheDatabaseAndItsFolderAreTheOwnersOnlyFromTheFirstStartOn)
{
    // With a mask of 0 the system removes no permission bits, so 0700 and 0600 must come from the
    // program. Under a mask of 077 a file created with 0666 would end up 0600 anyway and the check
    // would prove nothing.
    const ScopedUmask permissive(0);
    {
        // The block ends this program before the second start below, which would otherwise be
        // refused as a second copy.
        CTarnwickApp program(dir.path(), settingsFile);
        EXPECT_EQ(program.prepare(), std::nullopt);
    }
    EXPECT_EQ(fileMode(dir.filePath(QStringLiteral("data"))), 0700u);
    EXPECT_EQ(fileMode(databaseFile), 0600u);

    // A database an older version made readable by everyone is taken back at the next start.
    for (const QString& file : SqliteFiles::of(databaseFile)) {
        // Missing companion files are created empty, so that each name in the list exists with
        // mode 0644 when the program starts.
        if (!QFileInfo::exists(file)) {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(setFileMode(file, 0644));
    }
    CTarnwickApp program(dir.path(), settingsFile);
    EXPECT_EQ(program.prepare(), std::nullopt);
    EXPECT_EQ(fileMode(databaseFile), 0600u);
    // SQLite removes the files beside the database that it no longer needs when it closes.
    for (const QString& file : SqliteFiles::of(databaseFile)) {
        SCOPED_TRACE(file.toStdString());
        if (QFileInfo::exists(file)) {
            EXPECT_EQ(fileMode(file), 0600u);
        }
    }
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'|').toStdString();
}

TEST_F(StartUpTest, AnUnreachableDatabaseIsReportedAndItsTablesAreMadeByTheFirstConnectionThatOpens)
{
    // No folder can be created under /proc, so the open fails even when the tests run as root.
    store(withCatalog(QStringLiteral("/proc/no/such/folder/quorvane.db")));
    CTarnwickApp program(dir.path(), settingsFile);
    EXPECT_EQ(program.prepare(), std::nullopt);
    // Asserted rather than expected, because the next line indexes the first message.
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:")));

    // The server is back by the time the operator logs in.
    prompter.clear();
    ConnectionSettings reachable;
    reachable.catalog = databaseFile;
    // Changes the connection inside the running process, with no second prepare(), so the tables
    // can only come from the connection opened next.
    ConnectionSettings::setCurrent(reachable);
    CShuJuKu db;
    // Getting this answer instead of a connection failure shows that the account lookup ran on the
    // new tables and found no row.
    EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Secret1")), CShuJuKu::kNoSuchAccount);
    QSqlQuery query(db.connection().database());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT BanBen FROM GengXin")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("2018.11.09.03"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(StartUpTest, ADatabaseThatCannotUseTheWriteAheadLogIsReportedOnceAndUsed)
{
    // SQLite keeps the journal of an in-memory database in memory and answers "memory" when asked
    // for WAL. That is the mode the message is checked for below.
    store(withCatalog(QStringLiteral(":memory:")));
    CTarnwickApp program(dir.path(), settingsFile);
    EXPECT_EQ(program.prepare(), std::nullopt);
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("数据库文件无法启用WAL日志模式")));
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("memory")));
}

TEST_F(StartUpTest, SecondCopyIsRefusedAndTheNextStartAfterExitSucceeds)
{
    {
        // Both copies share the folder and the settings file. The first must still be alive when
        // the second prepares, and the end of the block releases its hold for the third.
        CTarnwickApp first(dir.path(), settingsFile);
        ASSERT_EQ(first.prepare(), std::nullopt);
        CTarnwickApp second(dir.path(), settingsFile);
        EXPECT_EQ(second.prepare(), 1);
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("软件运行中,请不要打开多个")});
    }
    prompter.clear();
    CTarnwickApp third(dir.path(), settingsFile);
    EXPECT_EQ(third.prepare(), std::nullopt);
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(StartUpTest, ADriverOtherThanSqliteOrPostgresIsRefusedAndStops)
{
    // One name is a real Qt driver and the other is made up. Both must give the same message, so
    // the refusal goes by name and not by what is installed.
    for (const QString& driver : {QStringLiteral("QODBC"), QStringLiteral("QODBC_NOT_HERE")}) {
        SCOPED_TRACE(driver.toStdString());
        prompter.clear();
        ConnectionSettings s;
        s.driver = driver;
        store(s);
        CTarnwickApp program(dir.path(), settingsFile);
        EXPECT_EQ(program.prepare(), 1);
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("不支持数据库驱动 %1:请使用 QSQLITE(本机数据库)或 QPSQL("
                                                               "PostgreSQL 服务器),SQL Server 不受支持")
                                                    .arg(driver)});
    }
    EXPECT_EQ(driverPackage(QStringLiteral("QPSQL")), QStringLiteral("libqt6sql6-psql"));
}

TEST_F(StartUpTest, ConfiguringSqlServerIsRefusedAndStoresNothing)
{
    // A file of its own, since SetUp has already filled settingsFile and the check for an empty
    // file would fail there.
    const QString file = dir.filePath(QStringLiteral("configured.ini"));
    QString output;
    EXPECT_EQ(configure({QStringLiteral("--driver"), QStringLiteral("QODBC"), QStringLiteral("--server"),
                         QStringLiteral("sqlserver.lan"), QStringLiteral("--catalog"), QStringLiteral("shop")},
                        QStringLiteral("pw\n"), file, output),
              1);
    EXPECT_TRUE(output.contains(QStringLiteral("SQL Server 不受支持"))) << output.toStdString();
    EXPECT_TRUE(QSettings(file, QSettings::IniFormat).childGroups().isEmpty());
}

TEST_F(StartUpTest, ConfiguringFromTheCommandLineStoresTheSettings)
{
    const QString file = dir.filePath(QStringLiteral("configured.ini"));
    QString output;
    // The typed line ends in a newline that must not become part of the password, while its
    // Chinese characters must survive the trip through the ini file.
    EXPECT_EQ(configure({QStringLiteral("--driver"), QStringLiteral("QPSQL"), QStringLiteral("--server"),
                         QStringLiteral("10.0.0.5:5432"), QStringLiteral("--catalog"), QStringLiteral("shop"),
                         QStringLiteral("--login"), QStringLiteral("op")},
                        QStringLiteral("pw-密码\n"), file, output),
              0)
        << output.toStdString();
    QSettings settings(file, QSettings::IniFormat);
    const ConnectionSettings loaded = ConnectionSettings::load(settings);
    EXPECT_EQ(loaded.server, QStringLiteral("10.0.0.5:5432"));
    EXPECT_EQ(loaded.catalog, QStringLiteral("shop"));
    EXPECT_EQ(loaded.loginName, QStringLiteral("op"));
    EXPECT_EQ(loaded.password, QStringLiteral("pw-密码"));
}

TEST_F(StartUpTest, TheCaFileIsStoredByItsWholePathAndOneThatCannotBeReadIsRefused)
{
    const QString file = dir.filePath(QStringLiteral("configured.ini"));
    QFile ca(dir.filePath(QStringLiteral("team-ca.crt")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.close();
    const QStringList server{QStringLiteral("--driver"), QStringLiteral("QPSQL"), QStringLiteral("--server"),
                             QStringLiteral("db.example.lan")};
    const QString workingDirectory = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString output;
    const int stored = configure(server + QStringList{QStringLiteral("--ca-file"), QStringLiteral("team-ca.crt")},
                                 QStringLiteral("pw\n"), file, output);
    QString missingOutput;
    const int missing = configure(server + QStringList{QStringLiteral("--ca-file"), QStringLiteral("gone.crt")},
                                  QStringLiteral("pw\n"), dir.filePath(QStringLiteral("other.ini")), missingOutput);
    QDir::setCurrent(workingDirectory);
    EXPECT_EQ(stored, 0) << output.toStdString();
    QSettings settings(file, QSettings::IniFormat);
    EXPECT_EQ(ConnectionSettings::load(settings).caFile, QFileInfo(ca).absoluteFilePath());
    EXPECT_EQ(missing, 2);
    EXPECT_TRUE(missingOutput.contains(QStringLiteral("无法读取 CA 文件 gone.crt"))) << missingOutput.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.ini"))));
}

} // namespace
