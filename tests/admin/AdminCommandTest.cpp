/*
 * The cases run the quorvane-admin commands through admin() or adminAs() and check the exit code,
 * both output streams and then the database itself. Code 0 is success, 1 a failure reported by the
 * database, and 2 input that was refused. Most commands need the tables first, made by
 * create-tables or by the fixture's createSchema. Client behaviour is confirmed through CShuJuKu,
 * the class the program itself uses. LobbyTest adds a server role for each test that asks for one,
 * to try out what a restricted login may do.
 */
#include "store/CShuJuKu.h"
#include "store/Schema.h"
#include "tests/admin/AdminFixture.h"

#include <QCoreApplication>
#include <atomic>

namespace {

// The version a newly made schema holds in GengXin, until another one is published.
const QString kVersion = QStringLiteral("2018.11.09.03");

QStringList args(std::initializer_list<QString> list)
{
    return QStringList(list);
}

TEST_P(AdminTest, CreateTablesMakesAnEmptyDatabaseReadyForTheProgramAndSaysWhatItCreated)
{
    const Result first = admin(args({QStringLiteral("create-tables")}));
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    // The expected list is taken from Schema::tables(), so a new table is covered without a change
    // here, but its order counts because the names are compared as one joined string. ChangeLog is
    // not part of that list and comes last.
    QStringList names;
    for (const Schema::Table& t : Schema::tables())
        names << t.name;
    names << QStringLiteral("ChangeLog");
    EXPECT_TRUE(first.out.contains(QStringLiteral("Created tables: ") + names.join(QStringLiteral(", "))))
        << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(kVersion)) << first.out.toStdString();
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();

    // Registering and logging in shows that the new tables are usable by a client, not merely
    // present.
    CShuJuKu db(database.settings());
    ASSERT_EQ(db.Register(QStringLiteral("zhang01"), QStringLiteral("Secret1"), QStringLiteral("张三"),
                          QStringLiteral("13800000000"), QStringLiteral("1234"), QStringLiteral("问"),
                          QStringLiteral("答")),
              CShuJuKu::kRegistered);
    EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Secret1")), CShuJuKu::kLoggedIn);
    // The logged-in account is held in a global, so it is reset here to keep it from leaking into
    // later tests.
    g_nSortId = 0;

    // A second run must not touch existing data: the account registered above is still counted at
    // the end.
    const Result again = admin(args({QStringLiteral("create-tables")}));
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("All tables were in place"))) << again.out.toStdString();
    // On a shared server the second run installs what keeps accounts apart again, and finds
    // every account with its role already.
    EXPECT_EQ(again.out.contains(QStringLiteral("kept apart by login roles")), GetParam() == Backend::Postgres);
    EXPECT_FALSE(again.out.contains(QStringLiteral("Gave login roles"))) << again.out.toStdString();
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM YongHu")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

TEST_P(AdminTest, PublishingReplacesTheOneRowEveryClientReads)
{
    // The new schema already has one version row, so the insert into GengXin below makes two, and
    // publishing has to bring them back to one.
    database.createSchema();
    // Rows another tool left: which one a client would read first is up to the database.
    sql(QStringLiteral("INSERT INTO GongGao (GongGao) VALUES ('旧公告一')"));
    sql(QStringLiteral("INSERT INTO GongGao (GongGao) VALUES ('旧公告二')"));
    sql(QStringLiteral("INSERT INTO GengXin (BanBen, DiZhi) VALUES ('2017.01.01.01', 'old')"));

    // The longest announcement accepted; 500 characters are refused in the bad input test.
    const QString longest(499, QChar(u'告'));
    // The first text contains a line break, which an announcement may have. The second then has to
    // replace the first, not join it.
    for (const QString& text : {QStringLiteral("系统维护:今晚十点停机\n请提前保存"), longest}) {
        const Result r = admin(args({QStringLiteral("publish-announcement"), text}));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Published the announcement (%1 characters)").arg(text.size())));
        // The query has no WHERE and no ORDER BY: it returns exactly this text only if all other
        // rows are gone.
        EXPECT_EQ(sql(QStringLiteral("SELECT GongGao FROM GongGao")), QStringList{text});
    }
    const Result version = admin(args({QStringLiteral("publish-version"), QStringLiteral("2019.01.01.01"),
                                       QStringLiteral("https://downloads.example.com/quorvane-2019.tar.gz")}));
    ASSERT_EQ(version.code, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.contains(QStringLiteral("2019.01.01.01")));

    // Read back the way a client does. All 499 characters must arrive in szNotice, so the limit of
    // the command and the room in the client agree. QueryNotices gives 1 when there is an
    // announcement and 0 when there is none.
    CShuJuKu db(database.settings());
    EXPECT_EQ(db.QueryNotices(), 1);
    EXPECT_EQ(QString(db.szNotice), longest);
    EXPECT_EQ(db.QueryVersion(), 0);
    EXPECT_EQ(QString(db.szLatestVersion), QStringLiteral("2019.01.01.01"));
    EXPECT_EQ(QString(db.szDownloadUrl), QStringLiteral("https://downloads.example.com/quorvane-2019.tar.gz"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM GengXin")), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(prompter.shown().isEmpty()) << prompter.shown().join(u'\n').toStdString();
}

// One refused command line and a fragment its error must contain; the whole message is not
// compared.
struct BadInput {
    QStringList args;
    const char* says;
};

TEST_P(AdminTest, BadInputIsRefusedWithAClearMessageAndChangesNothing)
{
    database.createSchema();
    const QString publishAnnouncement = QStringLiteral("publish-announcement");
    const QString publishVersion = QStringLiteral("publish-version");
    const QString address = QStringLiteral("https://downloads.example.com/q.tar.gz");
    const std::vector<BadInput> cases = {
        {{}, "No command given"},
        {{QStringLiteral("drop-everything")}, "Unknown command \"drop-everything\""},
        {{QStringLiteral("list-accounts"), QStringLiteral("--drive"), QStringLiteral("QPSQL")}, "Unknown option"},
        {{publishAnnouncement}, "Usage: quorvane-admin publish-announcement TEXT"},
        {{publishAnnouncement, QString()}, "The announcement is empty."},
        {{publishAnnouncement, QStringLiteral(" \n ")}, "The announcement is empty."},
        {{publishAnnouncement, QString(500, QChar(u'告'))},
         "The announcement has 500 characters; clients hold at most 499."},
        {{publishVersion, QStringLiteral("2019.01.01.01")}, "Usage: quorvane-admin publish-version VERSION ADDRESS"},
        {{publishVersion, QString(), address}, "The version is empty."},
        {{publishVersion, QStringLiteral("2019.01.01.01 "), address}, "has spaces around it"},
        {{publishVersion, QString(50, u'9'), address}, "The version has 50 characters; clients hold at most 49."},
        {{publishVersion, QStringLiteral("2019.01.01.01"), QString()}, "The download address is empty."},
        {{publishVersion, QStringLiteral("2019.01.01.01"), QString(300, u'x')},
         "The download address has 300 characters; clients hold at most 299."},
        {{publishVersion, QStringLiteral("2019.01.01.01"), QStringLiteral("https://a\n\x1b[2Jhttps://b")},
         "\"https://a\\u000a\\u001b[2Jhttps://b\" has control characters"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.args.join(u'|').toStdString());
        const Result r = admin(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("quorvane-admin: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        // Refusals go to the error stream alone, so a script reading the normal output gets
        // nothing.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Only the server address is changed, to one with a space in the host name. The test does not
    // branch on the backend, so the address is expected to be refused for an embedded database
    // too.
    ConnectionSettings unusableServer = database.settings();
    unusableServer.server = QStringLiteral("db host:5432");
    const Result r = adminAs(unusableServer, {publishAnnouncement, QStringLiteral("今晚十点停机维护")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("服务器地址“db host:5432”无效:主机名不能含空白字符")))
        << r.err.toStdString();
    // After all the refused commands the version row is the original one and no announcement
    // exists.
    EXPECT_EQ(sql(QStringLiteral("SELECT BanBen FROM GengXin")), QStringList{kVersion});
    EXPECT_TRUE(sql(QStringLiteral("SELECT GongGao FROM GongGao")).isEmpty());
}

TEST_P(AdminTest, ListsAccountsWithTheirRowCountsAndNoSecret)
{
    database.createSchema();
    CShuJuKu db(database.settings());
    // A name registered with a terminal escape must not reach the administrator's terminal as one.
    const QString trickyName = QStringLiteral("\x1b[2J王五");
    for (const QString& name : {QStringLiteral("zhang01"), trickyName}) {
        // Password, security code and recovery answer are distinct, unmistakable texts, so each
        // can be searched for in the output below.
        ASSERT_EQ(db.Register(name, QStringLiteral("PlainPassword1"), QStringLiteral("张三"),
                              QStringLiteral("13800000000"), QStringLiteral("SecurityCode9"), QStringLiteral("问"),
                              QStringLiteral("RecoveryAnswer7")),
                  CShuJuKu::kRegistered);
    }
    const QStringList ids = sql(QStringLiteral("SELECT SortId FROM YongHu ORDER BY SortId"));
    ASSERT_EQ(ids.size(), 2);
    // The two accounts get different counts: two shops for the first, one shop and one WeiXin row
    // for the second. Counts that were mixed up between accounts or multiplied by each other would
    // show.
    for (const QString& shop : {QStringLiteral("旗舰店"), QStringLiteral("专卖店")})
        sql(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {ids[0].toInt(), shop});
    sql(QStringLiteral("INSERT INTO WeiXin (SortId, WeiXin) VALUES (?, ?)"), {ids[1].toInt(), QStringLiteral("wx")});
    sql(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (?, ?)"), {ids[1].toInt(), QStringLiteral("店")});

    const Result r = admin(args({QStringLiteral("list-accounts")}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A shared server's accounts each log in as their role.
    QStringList roles(2);
    // Each role text brings its own leading tab, so on other backends the empty string removes the
    // whole column, as the empty heading does.
    if (GetParam() == Backend::Postgres) {
        for (int i = 0; i < 2; ++i)
            roles[i] = u'\t' + sql(QStringLiteral("SELECT RoleName FROM AccountRole WHERE SortId = ?"), {ids[i]}).value(0);
    }
    // For the first account without roles the line reads: its id, zhang01, then 2 and seven zeros.
    // All five values go into one arg() call, which substitutes them in a single pass, so a
    // percent sign inside a value would not be taken for a placeholder.
    EXPECT_EQ(r.out, QStringLiteral("SortId\tZhangHao%1\tDianPu\tHuoHao\tGuanJianZi\tWeiXin\tYuTang\tRenWu\tFenZu\tDuanYu\n"
                                    "%2\tzhang01%3\t2\t0\t0\t0\t0\t0\t0\t0\n"
                                    "%4\t\\u001b[2J王五%5\t1\t0\t0\t1\t0\t0\t0\t0\n")
                         .arg(GetParam() == Backend::Postgres ? QStringLiteral("\tRole") : QString(), ids[0], roles[0],
                              ids[1], roles[1]));
    // The last entry is the prefix of an encoded Argon2 hash, so the stored form of a secret must
    // stay out of the listing as well as its plain text.
    for (const QString& secret : {QStringLiteral("PlainPassword1"), QStringLiteral("SecurityCode9"),
                                  QStringLiteral("RecoveryAnswer7"), QStringLiteral("$argon2")})
        EXPECT_FALSE(r.out.contains(secret) || r.err.contains(secret)) << secret.toStdString();
}

TEST_P(AdminTest, AnUnreachableDatabaseFailsWithTheReasonAndNeverShowsThePassword)
{
    ConnectionSettings unreachable = database.settings();
    // Port 1 on the local machine normally has no listener, so the connection fails quickly. For
    // the embedded database the path lies under /proc, where no folders can be created, so making
    // the missing ones would not help either.
    if (GetParam() == Backend::Postgres)
        unreachable.server = QStringLiteral("127.0.0.1:1");
    else
        unreachable.catalog = QStringLiteral("/proc/no/such/folder/quorvane.db");
    // A password found nowhere else, so any trace of it in the output comes from these settings.
    unreachable.password = QStringLiteral("Pw-Never-Shown-42");
    for (const QString& command : {QStringLiteral("create-tables"), QStringLiteral("list-accounts")}) {
        const Result r = adminAs(unreachable, {command});
        // Code 1, not 2: the command line was in order and the database failed.
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("连接数据库失败"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(unreachable.password) || r.out.contains(unreachable.password));
    }
}

// AdminTest cases further down are covered as well, because GoogleTest combines cases and
// parameters at start-up, not at this point in the source.
QUORVANE_ON_EVERY_BACKEND(AdminTest);

// Roles belong to the whole server, so each test makes its own and drops it afterwards.
class LobbyTest : public AdminTest {
protected:
    void TearDown() override
    {
        // Empty when the test made no role, as on an embedded database or after a skip; there is
        // nothing to drop then.
        if (!m_role.isEmpty()) {
            // PostgreSQL refuses to drop a role that still holds rights or owns objects, so these
            // have to go first.
            sql(QStringLiteral("DROP OWNED BY %1").arg(m_role));
            sql(QStringLiteral("DROP ROLE %1").arg(m_role));
        }
    }

    QString createRole()
    {
        // Static, so the number keeps rising across the tests of one process, while the process id
        // in the name separates runs that share a server at the same time.
        static std::atomic<int> counter{0};
        // The name is made here from a counter, never from input.
        m_role = QStringLiteral("quorvane_admin_lobby_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        sql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'lobby-secret'").arg(m_role));
        return m_role;
    }

    // The fixture's connection with a different login. It needs createRole() to have run, since
    // m_role is empty before that, and the password must match the one in the CREATE ROLE
    // statement.
    ConnectionSettings lobbyLogin() const
    {
        ConnectionSettings s = database.settings();
        s.loginName = m_role;
        s.password = QStringLiteral("lobby-secret");
        return s;
    }

private:
    QString m_role;
};

TEST_P(LobbyTest, TheLobbyMayOnlyDoWhatTheLoginWindowNeeds)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an embedded database has no logins";
    // The rights are granted on existing tables, so these come before the lobby.
    ASSERT_EQ(admin(args({QStringLiteral("create-tables")})).code, 0);
    const QString role = createRole();
    const Result granted = admin(args({QStringLiteral("create-lobby"), role}));
    ASSERT_EQ(granted.code, 0) << granted.err.toStdString();
    EXPECT_TRUE(granted.out.startsWith(QStringLiteral("Granted %1 the lobby's rights").arg(role)))
        << granted.out.toStdString();

    const ConnectionSettings lobby = lobbyLogin();
    {
        CShuJuKu db(lobby);
        ASSERT_TRUE(db.IsOpen());
        // Registering works although the lobby cannot insert into other tables or read account
        // names, as the refused statements below show.
        ASSERT_EQ(db.Register(QStringLiteral("lisi02"), QStringLiteral("Secret2"), QStringLiteral("李四"),
                              QStringLiteral("13900000000"), QStringLiteral("code5678"),
                              QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学")),
                  CShuJuKu::kRegistered);
        EXPECT_EQ(db.QueryVersion(), 0);
        EXPECT_EQ(db.QueryNotices(), 0);
    }
    // Each statement needs a different right: reading other tables, listing account names, writing
    // an account's rows, publishing, changing the download address, calling the role function
    // directly and creating tables.
    for (const QString& statement : {QStringLiteral("SELECT * FROM RenWu"), QStringLiteral("SELECT ZhangHao FROM YongHu"),
                                     QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (1, 'a')"),
                                     QStringLiteral("INSERT INTO GongGao (GongGao) VALUES ('x')"),
                                     QStringLiteral("UPDATE GengXin SET DiZhi = 'https://elsewhere'"),
                                     QStringLiteral("SELECT quorvane_make_role(1, NULL)"),
                                     QStringLiteral("CREATE TABLE Extra (x INTEGER)")}) {
        // Declared inside the loop so that an error from one statement cannot make the next one
        // pass.
        QString error;
        sqlAs(lobby, statement, {}, &error);
        EXPECT_TRUE(error.contains(QStringLiteral("permission denied"))) << statement.toStdString();
    }
    const Result publish = adminAs(lobby, {QStringLiteral("publish-announcement"), QStringLiteral("x")});
    // The command itself is well formed, so the refusal comes from the server and gives 1, not 2.
    EXPECT_EQ(publish.code, 1);
    EXPECT_TRUE(publish.err.contains(QStringLiteral("permission denied"))) << publish.err.toStdString();

    // Granting again changes nothing and succeeds.
    EXPECT_EQ(admin(args({QStringLiteral("create-lobby"), role})).code, 0);
}

TEST_P(LobbyTest, OnlyAPlainNameOfAnExistingRoleIsTaken)
{
    // In order: empty, a capital letter, a leading digit, a hyphen, a second statement, quotes,
    // and 64 characters, one more than the 63 bytes PostgreSQL keeps of a name.
    const std::vector<QString> refused = {
        QString(),
        QStringLiteral("Operator"),
        QStringLiteral("1op"),
        QStringLiteral("op-1"),
        QStringLiteral("op; DROP TABLE YongHu"),
        QStringLiteral("\"op\""),
        QString(64, u'o'),
    };
    // These run before the tables exist and on every backend, so the name has to be checked ahead
    // of anything the database could complain about.
    for (const QString& role : refused) {
        SCOPED_TRACE(role.toStdString());
        const Result r = admin(args({QStringLiteral("create-lobby"), role}));
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Refused role name"))) << r.err.toStdString();
    }
    ASSERT_EQ(admin(args({QStringLiteral("create-tables")})).code, 0);
    // This name follows the rules, so it gets past that check and fails on the next one: no such
    // role on a server, no logins at all in an embedded database.
    const Result unknown = admin(args({QStringLiteral("create-lobby"), QStringLiteral("nobody_here")}));
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains(GetParam() == Backend::Postgres
                                         ? QStringLiteral("There is no role \"nobody_here\"")
                                         : QStringLiteral("has no logins")))
        << unknown.err.toStdString();
}

TEST_P(LobbyTest, ALobbyBeforeTheTablesExistSaysToCreateThemFirst)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an embedded database has no logins";
    // The role exists here, so the missing tables are the only thing left to fail on. That is a
    // state of the database, hence code 1.
    const Result r = admin(args({QStringLiteral("create-lobby"), createRole()}));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("run create-tables"))) << r.err.toStdString();
}

TEST_P(AdminTest, ResetPasswordTakesTheNewPasswordFromStandardInput)
{
    ASSERT_EQ(admin(args({QStringLiteral("create-tables")})).code, 0);
    {
        CShuJuKu db(database.settings());
        ASSERT_EQ(db.Register(QStringLiteral("zhang01"), QStringLiteral("Secret1"), QStringLiteral("张三"),
                              QStringLiteral("13800000000"), QStringLiteral("1234"), QStringLiteral("问"),
                              QStringLiteral("答")),
                  CShuJuKu::kRegistered);
    }
    // An unknown account with a good password and a known account with a password of five
    // characters are both refused; the valid reset comes last, so the logins below see its effect.
    const struct {
        QString account;
        QString input;
        int code;
    } cases[] = {
        {QStringLiteral("nobody"), QStringLiteral("Newpass9\n"), 2},
        {QStringLiteral("zhang01"), QStringLiteral("short\n"), 2},
        {QStringLiteral("zhang01"), QStringLiteral("Newpass9\n"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // The password is passed as standard input, since command-line arguments can be seen in
        // the system's process list.
        const Result r = adminAs(database.settings(), {QStringLiteral("reset-password"), c.account}, c.input);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("Newpass9")) || r.err.contains(QStringLiteral("Newpass9")));
    }
    CShuJuKu db(database.settings());
    // Login gives 0 for the old password, so the reset replaced it rather than adding a second
    // one.
    EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Secret1")), 0);
    EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Newpass9")), CShuJuKu::kLoggedIn);
    g_nSortId = 0;
}

TEST_P(AdminTest, ResetPasswordLeavesNoVerifierInTheServersStatementLog)
{
    // The throwaway server logs every DDL statement into server.log of its folder.
    const QString log = qEnvironmentVariable("QUORVANE_PG_DIR") + QStringLiteral("/server.log");
    // Only a PostgreSQL server whose log file can be read lets this be checked; everywhere else
    // the test is skipped, not passed.
    if (GetParam() != Backend::Postgres || !QFile::exists(log))
        GTEST_SKIP() << "needs the throwaway test server's log (QUORVANE_PG_DIR)";
    ASSERT_EQ(admin(args({QStringLiteral("create-tables")})).code, 0);
    QString role;
    {
        CShuJuKu db(database.settings());
        ASSERT_EQ(db.Register(QStringLiteral("zhang01"), QStringLiteral("Secret1"), QStringLiteral("张三"),
                              QStringLiteral("13800000000"), QStringLiteral("1234"), QStringLiteral("问"),
                              QStringLiteral("答")),
                  CShuJuKu::kRegistered);
        // There is one account in the database, so the first row is its role.
        role = sql(QStringLiteral("SELECT RoleName FROM AccountRole")).value(0);
    }
    // With an empty name the filter at the end would search for a lone space or quote instead of
    // the role.
    ASSERT_FALSE(role.isEmpty());
    const Result r =
        adminAs(database.settings(), {QStringLiteral("reset-password"), QStringLiteral("zhang01")}, "Newpass9\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    {
        // The new password works, so the reset did reach the server and a log without the verifier
        // means something.
        CShuJuKu db(database.settings());
        EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Newpass9")), CShuJuKu::kLoggedIn);
        g_nSortId = 0;
    }
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The log is the one the reset went to: it holds the session function's creation.
    EXPECT_TRUE(text.contains(QStringLiteral("CREATE FUNCTION pg_temp.quorvane_set_verifier")));
    // The space or quote after the name ends it, so a role whose number is 1 does not match lines
    // about one whose number is 12. SCRAM-SHA-256$ is how PostgreSQL begins a stored password
    // verifier.
    for (const QString& line : text.split(u'\n')) {
        if (line.contains(role + u' ') || line.contains(role + u'"'))
            EXPECT_FALSE(line.contains(QStringLiteral("SCRAM-SHA-256$"))) << line.toStdString();
    }
}

QUORVANE_ON_EVERY_BACKEND(LobbyTest);

} // namespace
