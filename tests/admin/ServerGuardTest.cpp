// The administrator's side of keeping a shared server safe from its operator machines:
// which lobby create-lobby takes, what check-lobby repairs, registration switched off with
// accounts added by hand, and create-tables beside other teams.
#include "store/CShuJuKu.h"
#include "tests/admin/AdminFixture.h"
#include "tests/support/RecordingPrompter.h"

#include <QCoreApplication>
#include <atomic>

namespace {

// Roles belong to the whole server: each test makes its own and drops them afterwards.
class ServerGuardTest : public AdminTest {
protected:
    // A skip here also skips the test body, but TearDown still runs; `m_roles` is then empty, so
    // it sends no statement to the embedded database.
    void SetUp() override
    {
        if (GetParam() != Backend::Postgres)
            GTEST_SKIP() << "an embedded database has no logins";
        ASSERT_EQ(admin({QStringLiteral("create-tables")}).code, 0);
    }

    void TearDown() override
    {
        for (const QString& role : m_roles) {
            // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so
            // these go first. DROP OWNED reaches into the current database only and never drops a
            // database, so a test that makes a second one has to remove it itself.
            sql(QStringLiteral("DROP OWNED BY %1").arg(role));
            sql(QStringLiteral("DROP ROLE %1").arg(role));
        }
    }

    // A role made by attributes (such as "LOGIN CREATEDB"), with the lobby's password;
    // the name is made here from a counter, never from input.
    QString createRole(const QString& attributes)
    {
        // The process id keeps test programs running side by side on one server apart, the counter
        // keeps the roles within one process apart: process 4711 makes quorvane_guard_4711_1, then
        // quorvane_guard_4711_2.
        static std::atomic<int> counter{0};
        const QString role =
            QStringLiteral("quorvane_guard_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        // CREATE ROLE takes no bound parameters, so name and attributes go into the text. The
        // password must stay the same as the default in `loginAs`.
        sql(QStringLiteral("CREATE ROLE %1 %2 PASSWORD 'lobby-secret'").arg(role, attributes));
        m_roles << role;
        return role;
    }

    // Same server and database as the test's own settings; only login and password differ.
    ConnectionSettings loginAs(const QString& role, const QString& password = QStringLiteral("lobby-secret")) const
    {
        ConnectionSettings s = database.settings();
        s.loginName = role;
        s.password = password;
        return s;
    }

    // Registers through a connection of its own under the given login, so role defaults changed
    // since the last call take effect. The personal details are fixed; only the account name
    // varies.
    static int registerAs(const ConnectionSettings& login, const QString& account)
    {
        CShuJuKu db(login);
        return db.Register(account, QStringLiteral("Secret1"), QStringLiteral("张三"), QStringLiteral("13800138000"),
                           QStringLiteral("code123"), QStringLiteral("我的小学叫什么"), QStringLiteral("第一小学"));
    }

    static int logIn(const ConnectionSettings& lobby, const QString& account, const QString& password)
    {
        // The CShuJuKu below is given no settings, so the lobby's are made current first; they
        // stay current after the return.
        ConnectionSettings::setCurrent(lobby);
        const int answer = CShuJuKu().Login(account, password);
        // Forgets the login again, so that later steps do not run with this account's id.
        g_nSortId = 0;
        return answer;
    }

    QStringList m_roles;
};

TEST_P(ServerGuardTest, CreateLobbyTakesOnlyAPlainLoginRoleMadeForIt)
{
    // Registering gives the account a database role of its own; as the only account so far, its
    // role is the first row.
    const QString account = [&] {
        EXPECT_EQ(registerAs(database.settings(), QStringLiteral("zhang01")), CShuJuKu::kRegistered);
        return sql(QStringLiteral("SELECT RoleName FROM AccountRole"))[0];
    }();
    // Two plain login roles, one made unfit by owning a table and the other by a membership.
    const QString owning = createRole(QStringLiteral("LOGIN"));
    sql(QStringLiteral("CREATE TABLE owned_thing (x integer)"));
    sql(QStringLiteral("ALTER TABLE owned_thing OWNER TO %1").arg(owning));
    const QString member = createRole(QStringLiteral("LOGIN"));
    sql(QStringLiteral("GRANT pg_read_all_data TO %1").arg(member));
    // `what` labels a failure, `words` is the part of the message that names the reason. The roles
    // made by `createRole` each break a single condition, so the words show which check refused
    // them.
    const struct {
        const char* what;
        QString role;
        const char* words;
    } cases[] = {
        {"superuser", createRole(QStringLiteral("LOGIN SUPERUSER")), "superuser"},
        {"creates roles", createRole(QStringLiteral("LOGIN CREATEROLE")), "create roles"},
        {"creates databases", createRole(QStringLiteral("LOGIN CREATEDB")), "create databases"},
        {"replicates", createRole(QStringLiteral("LOGIN REPLICATION")), "replicate"},
        {"bypasses row-level security", createRole(QStringLiteral("LOGIN BYPASSRLS")), "bypasses"},
        {"no login", createRole(QStringLiteral("NOLOGIN")), "cannot log in"},
        {"member of a role that reads every table", member, "member of a role"},
        {"owns a table", owning, "owns objects"},
        {"an account's role", account, "account's role"},
        {"the operators' group", sql(QStringLiteral("SELECT quorvane_role_prefix() || '_operators'"))[0],
         "group of accounts"},
        {"one of the server's roles", QStringLiteral("pg_monitor"), "server's own roles"},
        {"the owner", database.settings().loginName, "owns the database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = admin({QStringLiteral("create-lobby"), c.role});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Refused lobby")) && r.err.contains(QLatin1String(c.words)))
            << r.err.toStdString();
        // A refused role must not have been entered as a lobby either.
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM LobbyRole WHERE RoleName = ?"), {c.role}),
                  QStringList{QStringLiteral("0")});
    }
    const QString plain = createRole(QStringLiteral("LOGIN"));
    // Has the same LOGIN attribute as the owning and the member role, so its acceptance shows that
    // those two were refused for the table and the membership alone.
    EXPECT_EQ(admin({QStringLiteral("create-lobby"), plain}).code, 0);
    // Taken again, it is still plain.
    EXPECT_EQ(admin({QStringLiteral("create-lobby"), plain}).code, 0);
    sql(QStringLiteral("DROP TABLE owned_thing"));
}

TEST_P(ServerGuardTest, CheckLobbyResetsTheSessionDefaultsALobbyGaveItself)
{
    const QString role = createRole(QStringLiteral("LOGIN"));
    ASSERT_EQ(admin({QStringLiteral("create-lobby"), role}).code, 0);
    const ConnectionSettings lobby = loginAs(role);
    // What any operator machine holding the lobby's password can do to every other one.
    const auto spoil = [&] {
        // A role may change its own defaults without further privileges. One setting holds in this
        // database only, the other in every database; PostgreSQL keeps the two kinds apart, so the
        // repair has to cover both.
        for (const QString& statement :
             {QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 SET lock_timeout = '1ms'")
                  .arg(database.settings().catalog),
              QStringLiteral("ALTER ROLE CURRENT_USER SET default_transaction_read_only = on")})
            sqlAs(lobby, statement);
    };
    spoil();
    // What the server's administrator set stays.
    sql(QStringLiteral("ALTER ROLE %1 SET temp_file_limit = '1GB'").arg(role));
    {
        const RecordingPrompter quiet;
        // Defaults apply when a session starts, and `registerAs` opens a new one, which is
        // therefore read-only and cannot store the account.
        EXPECT_EQ(registerAs(lobby, QStringLiteral("zhang01")), CShuJuKu::kQueryFailed);
    }

    const Result checked = admin({QStringLiteral("check-lobby")});
    EXPECT_EQ(checked.code, 0) << checked.err.toStdString();
    // Both of the lobby's own settings are reported. Only a superuser may set temp_file_limit, so
    // the lobby cannot have set it itself, and it is kept.
    EXPECT_TRUE(checked.out.contains(QStringLiteral("default_transaction_read_only=on")) &&
                checked.out.contains(QStringLiteral("lock_timeout=1ms")) &&
                checked.out.contains(QStringLiteral("Kept the lobby %1's settings only a superuser may make: "
                                                    "temp_file_limit=1GB")
                                         .arg(role)))
        << checked.out.toStdString();
    // The same name as in the failed attempt, which must have left nothing behind that blocks it.
    EXPECT_EQ(registerAs(lobby, QStringLiteral("zhang01")), CShuJuKu::kRegistered);
    // Kept a second time: the first check really left the administrator's setting in place.
    EXPECT_TRUE(admin({QStringLiteral("check-lobby")}).out.contains(QStringLiteral("Kept")));

    // create-tables, run after every update of the program, repairs it as well.
    spoil();
    const Result installed = admin({QStringLiteral("create-tables")});
    EXPECT_TRUE(installed.out.contains(QStringLiteral("default_transaction_read_only=on")))
        << installed.out.toStdString();
    // Needs a new name, because zhang01 was registered after the first repair.
    EXPECT_EQ(registerAs(lobby, QStringLiteral("lisi02")), CShuJuKu::kRegistered);
}

TEST_P(ServerGuardTest, WithRegistrationOffTheAdministratorAddsTheAccounts)
{
    const QString role = createRole(QStringLiteral("LOGIN"));
    ASSERT_EQ(admin({QStringLiteral("create-lobby"), role}).code, 0);
    const ConnectionSettings lobby = loginAs(role);
    EXPECT_EQ(admin({QStringLiteral("registration"), QStringLiteral("maybe")}).code, 2);
    const Result off = admin({QStringLiteral("registration"), QStringLiteral("off")});
    ASSERT_EQ(off.code, 0) << off.err.toStdString();
    // The closed switch has an answer of its own, apart from the kQueryFailed of a broken session.
    EXPECT_EQ(registerAs(lobby, QStringLiteral("zhang01")), CShuJuKu::kRegistrationClosed);

    // The order matters. The first is refused for its name, as its password is accepted later; the
    // second for its password. The third succeeds under the second's name, so a refused addition
    // leaves no account behind; the fourth finds the name taken.
    const struct {
        QString account;
        QString input;
        int code;
    } additions[] = {
        {QStringLiteral("wang5"), QStringLiteral("Newpass9\n"), 2},
        {QStringLiteral("wangwu01"), QStringLiteral("short\n"), 2},
        {QStringLiteral("wangwu01"), QStringLiteral("Newpass9\n"), 0},
        {QStringLiteral("wangwu01"), QStringLiteral("Newpass9\n"), 2},
    };
    for (const auto& a : additions) {
        SCOPED_TRACE((a.account + u' ' + a.input).toStdString());
        // The owner's connection password travels in a file, so the input holds nothing but the
        // new account's password.
        const Result r = adminAs(database.settings(), {QStringLiteral("add-account"), a.account}, a.input);
        EXPECT_EQ(r.code, a.code) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("Newpass9")) || r.err.contains(QStringLiteral("Newpass9")));
    }
    // Registration is still off here: the switch stops new registrations, not logins.
    EXPECT_EQ(logIn(lobby, QStringLiteral("wangwu01"), QStringLiteral("Newpass9")), CShuJuKu::kLoggedIn);

    ASSERT_EQ(admin({QStringLiteral("registration"), QStringLiteral("on")}).code, 0);
    EXPECT_EQ(registerAs(lobby, QStringLiteral("zhang01")), CShuJuKu::kRegistered);
}

TEST_P(ServerGuardTest, ASecondTeamsOwnerIsRefusedBesideTheFirstTeamsAccountsUnlessTheServerIsTheirs)
{
    ASSERT_EQ(registerAs(database.settings(), QStringLiteral("zhang01")), CShuJuKu::kRegistered);
    // The role whose password the second team's owner tries to change further down.
    const QString firstTeams = sql(QStringLiteral("SELECT RoleName FROM AccountRole"))[0];
    // The second team: an owner that may create roles, as the README has it, and its database.
    const QString owner = createRole(QStringLiteral("LOGIN CREATEROLE"));
    const QString catalog = owner + QStringLiteral("_db");
    // PostgreSQL allows an encoding other than the template's only when copying template0, so UTF8
    // works whatever the server's default is.
    sql(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0").arg(catalog, owner));
    ConnectionSettings secondTeam = loginAs(owner);
    secondTeam.catalog = catalog;

    const Result refused = adminAs(secondTeam, {QStringLiteral("create-tables")});
    // The number is the major version times 10000 plus the minor: 15.4 gives 150004 and 16.0 gives
    // 160000. Before 16, CREATEROLE let a role alter any role that is not a superuser; from 16 on
    // it reaches only roles it has been given administration of.
    const bool limitsCreateRole = sql(QStringLiteral("SHOW server_version_num"))[0].toInt() >= 160000;
    if (!limitsCreateRole) {
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("other databases' accounts"))) << refused.err.toStdString();
        // PostgreSQL folds unquoted names to lower case, hence `yonghu`. A count of 0 shows the
        // refusal came before any table was made.
        EXPECT_EQ(sqlAs(secondTeam, QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 'yonghu'")),
                  QStringList{QStringLiteral("0")});
    }
    // With `--only-team` the command must succeed on every server version, also where the first
    // run was not refused.
    const Result told = adminAs(secondTeam, {QStringLiteral("create-tables"), QStringLiteral("--only-team")});
    EXPECT_EQ(told.code, 0) << told.err.toStdString();
    if (limitsCreateRole) {
        QString error;
        // Passing `error` makes `sqlAs` hand back the message instead of failing the test, as this
        // statement is meant to be denied.
        sqlAs(secondTeam, QStringLiteral("ALTER ROLE %1 PASSWORD 'taken'").arg(firstTeams), {}, &error);
        EXPECT_TRUE(error.contains(QLatin1String("permission denied"))) << error.toStdString();
    }

    // Read before the database is dropped, because the function lives in it.
    const QString group = sqlAs(secondTeam, QStringLiteral("SELECT quorvane_role_prefix() || '_operators'"))[0];
    // FORCE ends sessions still connected. The database has to go before the group, which may hold
    // privileges in it, and before TearDown drops the role that owns it.
    sql(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(catalog));
    // Not made by `createRole`, so TearDown does not know about it.
    sql(QStringLiteral("DROP ROLE %1").arg(group));
}

QUORVANE_ON_EVERY_BACKEND(ServerGuardTest);

} // namespace
