/*
 * Starts the admin executable as a separate process and checks its exit codes, standard output and
 * error text. `run` does the process work; `onDatabase` adds the test database's connection
 * options and password file before handing over to it. Tests of refused or failing connections put
 * the argument list together themselves, so that they can pass settings that must not work. What a
 * successful command stored is read back straight from the database with the inherited `sql`.
 */
#include "store/CShuJuKu.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/FileModes.h"

#include <QProcess>

namespace {

// The installed program as the administrator runs it: arguments, environment, standard
// input, exit code.
class AdminProgramTest : public AdminTest {
protected:
    Result run(const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        process.start(QStringLiteral(QUORVANE_ADMIN_PROGRAM), args);
        // These are EXPECT and not ASSERT because ASSERT leaves with a bare return, which a method
        // returning a Result cannot do.
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        // Gives the program end of file once the input is written; a command that reads standard
        // input to its end would otherwise sit there until the 60 second limit.
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    Result onDatabase(const QStringList& args, const QByteArray& input = {})
    {
        const ConnectionSettings& s = database.settings();
        // Owns the temporary folder with the password file, so it has to live until `run` has
        // returned.
        const KeptPassword password(s.password);
        return run(args + connectionOptions(s) + password.options(), input);
    }
};

TEST_P(AdminProgramTest, HelpNamesEveryCommandAndWhereThePasswordComesFrom)
{
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Result r = run({option});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        for (const char* expected :
             {"Usage: quorvane-admin COMMAND", "create-tables", "create-lobby ROLE", "reset-password ACCOUNT",
              "publish-announcement TEXT", "publish-version VERSION ADDRESS", "list-accounts", "history ACCOUNT",
              "prune-history", "--since <DATE>", "backup FILE", "--driver <driver>", "--password-stdin",
              "--password-file <file>", "--ca-file <file>", "Exit codes: 0 done"})
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(expected))) << expected;
    }
    const Result version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    // Compares the whole output, so an extra line or a missing newline fails too.
    EXPECT_EQ(version.out, QStringLiteral("quorvane-admin 2018.11.09.03\n"));
}

TEST_P(AdminProgramTest, ExitCodesTellDoneFailedAndRefused)
{
    EXPECT_EQ(run({}).code, 2);
    EXPECT_EQ(run({QStringLiteral("frobnicate")}).code, 2);
    // The connection options are good here; the code is 2 because `publish-version` also wants an
    // address.
    EXPECT_EQ(onDatabase({QStringLiteral("publish-version"), QStringLiteral("1.0")}).code, 2);
    const Result sqlServer = run({QStringLiteral("list-accounts"), QStringLiteral("--driver"), QStringLiteral("QODBC"),
                                  QStringLiteral("--server"), QStringLiteral("sqlserver.lan")});
    EXPECT_EQ(sqlServer.code, 2);
    EXPECT_TRUE(sqlServer.err.contains(QStringLiteral("SQL Server 不受支持"))) << sqlServer.err.toStdString();

    // Has to run before `create-tables`: the command line is valid but the tables are absent, so
    // this is a failure (1) and not a refusal (2).
    const Result beforeTables = onDatabase({QStringLiteral("list-accounts")});
    EXPECT_EQ(beforeTables.code, 1);
    EXPECT_TRUE(beforeTables.err.startsWith(QStringLiteral("quorvane-admin: "))) << beforeTables.err.toStdString();

    const Result created = onDatabase({QStringLiteral("create-tables")});
    EXPECT_EQ(created.code, 0) << created.err.toStdString();
    // The text arrives as the administrator typed it, Chinese and line breaks included.
    const QString text = QStringLiteral("系统维护:今晚十点停机\n请提前保存");
    const Result published = onDatabase({QStringLiteral("publish-announcement"), text});
    EXPECT_EQ(published.code, 0) << published.err.toStdString();
    // Comparing with a one-element list also proves that exactly one row was stored.
    EXPECT_EQ(sql(QStringLiteral("SELECT GongGao FROM GongGao")), QStringList{text});
}

TEST_P(AdminProgramTest, ThePasswordComesFromStandardInputOrAPrivateFileAndIsNeverPrinted)
{
    ConnectionSettings unreachable = database.settings();
    // Port 1 on the local machine normally has no listener, and no folder can be made under /proc,
    // so either backend fails while connecting.
    if (GetParam() == Backend::Postgres)
        unreachable.server = QStringLiteral("127.0.0.1:1");
    else
        unreachable.catalog = QStringLiteral("/proc/no/such/folder/quorvane.db");
    const QString password = QStringLiteral("Pw-Never-Shown-42");
    const KeptPassword kept(password);
    // `connectionOptions` leaves the password out, so each run below can hand it over in its own
    // way.
    const QStringList options = connectionOptions(unreachable);
    for (const Result& r :
         {run(QStringList{QStringLiteral("list-accounts")} + options + kept.options()),
          run(QStringList{QStringLiteral("list-accounts"), QStringLiteral("--password-stdin")} + options,
              password.toUtf8() + '\n')}) {
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("连接数据库失败"))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(password) || r.err.contains(password));
    }
}

TEST_P(AdminProgramTest, APasswordFileOthersCouldReadIsRefusedBeforeAnythingIsOpened)
{
    const KeptPassword kept(QStringLiteral("Pw-Never-Shown-42"));
    // The options are the flag followed by the path, so the last one is the path.
    const QString file = kept.options().constLast();
    // The first three modes each give group or others some access: 0644 and 0640 reading, 0602
    // writing. The last has a good mode and is refused for naming two password sources.
    const struct {
        unsigned mode;
        QStringList extra;
        const char* named;
    } cases[] = {
        {0644, {}, "chmod 600"},
        {0640, {}, "chmod 600"},
        {0602, {}, "chmod 600"},
        {0600, {QStringLiteral("--password-stdin")}, "--password-file 只能选一个"},
    };
    for (const auto& c : cases) {
        // The trace prints the mode in decimal: 0644 shows as 420, 0602 as 386.
        SCOPED_TRACE(c.mode);
        // The cases share one file, so a mode that could not be set would leave the previous
        // case's mode under test.
        ASSERT_TRUE(setFileMode(file, c.mode));
        const Result r = run(QStringList{QStringLiteral("list-accounts")} + connectionOptions(database.settings()) +
                             kept.options() + c.extra);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.named))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Pw-Never-Shown-42")));
    }
    const Result missing = run(QStringList{QStringLiteral("list-accounts"), QStringLiteral("--password-file"),
                                           file + QStringLiteral(".gone")} +
                               connectionOptions(database.settings()));
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("无法打开密码文件"))) << missing.err.toStdString();
}

QUORVANE_ON_EVERY_BACKEND(AdminProgramTest);

} // namespace
