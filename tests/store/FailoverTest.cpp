// A team server on two machines: a primary and its synchronous standby that pg_auto_failover
// keeps (scripts/pg-throwaway-cluster.sh). The client names both and works with whichever is
// primary; when the primary's machine dies, the standby takes over and the client goes on
// there without losing what the server acknowledged.
#include "admin/AdminCommand.h"
#include "store/CShuJuKu.h"
#include "store/DatabaseConnection.h"
#include "store/KeptConnection.h"
#include "store/PostgresRows.h"
#include "store/ServerHost.h"
#include "tests/support/OpenTransaction.h"
#include "tests/support/RecordingMainWindow.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/SampleRecords.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTextStream>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace {

// The throwaway cluster, driven through its script: which node is primary, a node killed
// as its machine dies, and brought back.
class Cluster {
public:
    static QString primary() { return run({QStringLiteral("primary")}).value_or(QString()); }
    static void kill(const QString& node) { run({QStringLiteral("kill"), node}); }
    // Kills the node a moment from now, while the caller goes on.
    static void killSoon(const QString& node, int ms)
    {
        QProcess::startDetached(QStringLiteral("bash"),
                                {QStringLiteral("-c"), QStringLiteral("sleep %1; bash \"$0\" kill \"$1\" \"$2\"")
                                                           .arg(double(ms) / 1000),
                                 script(), dir(), node});
    }
    static void revive(const QString& node) { run({QStringLiteral("revive"), node}); }
    static bool waitHealthy(int seconds)
    {
        return run({QStringLiteral("wait-healthy"), QString::number(seconds)}, seconds * 1000 + 5000, false)
            .has_value();
    }
    // The address of a node ("127.0.0.1:PORT"): the nodes are listed in order in the server list.
    static QString addressOf(const QString& node)
    {
        return qEnvironmentVariable("QUORVANE_TEST_CLUSTER_SERVER").split(u',').value(node.right(1).toInt() - 1);
    }

private:
    static QString script() { return qEnvironmentVariable("QUORVANE_TEST_CLUSTER_SCRIPT"); }
    static QString dir() { return qEnvironmentVariable("QUORVANE_CLUSTER_DIR"); }

    // The script's output; nothing when it failed, which fails the test unless it may.
    static std::optional<QString> run(const QStringList& arguments, int timeoutMs = 30000, bool mustWork = true)
    {
        QProcess p;
        p.start(QStringLiteral("bash"), QStringList{script(), arguments.first(), dir()} + arguments.mid(1));
        if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (mustWork)
                ADD_FAILURE() << "pg-throwaway-cluster.sh " << arguments.join(u' ').toStdString() << ": "
                              << p.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

// The host and port a store connection reached.
QString reachedBy(CShuJuKu& db)
{
    PGconn* handle = postgresHandle(db.connection().database());
    return handle ? QString::fromUtf8(PQhost(handle)) + u':' + QString::fromUtf8(PQport(handle)) : QString();
}

class FailoverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (clusterConfigured())
            aimAtCluster();
    }

    void SetUp() override
    {
        if (!clusterConfigured())
            GTEST_SKIP() << "no primary with its standby named (QUORVANE_TEST_CLUSTER_SERVER): start one with "
                            "eval \"$(bash scripts/pg-throwaway-cluster.sh start)\"";
        ASSERT_TRUE(Cluster::waitHealthy(120)) << "the cluster is not whole before the test";
        database = std::make_unique<TestDatabase>(Backend::Postgres);
        database->createSchema();
        database->makeCurrent();
        g_nSortId = 1;
        ServerHost::onSwitch([this] { ++switches; });
    }

    void TearDown() override
    {
        ServerHost::onSwitch({});
        g_nSortId = 0;
        if (!clusterConfigured())
            return;
        // The next test finds both nodes again, whichever is primary.
        if (!killed.isEmpty())
            Cluster::revive(killed);
        EXPECT_TRUE(Cluster::waitHealthy(120));
        database.reset();
        EXPECT_EQ(unexpected.shown(), QStringList());
    }

    // Kills the primary as its machine dies; answers it.
    QString killPrimary()
    {
        killed = Cluster::primary();
        Cluster::kill(killed);
        return killed;
    }

    int count(const QString& table)
    {
        CShuJuKu db;
        QSqlQuery query(db.connection().database());
        query.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE SortId = ?").arg(table));
        query.addBindValue(g_nSortId);
        EXPECT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
        return query.value(0).toInt();
    }

    // Whatever the store says outside a test's own recorder fails the test, rather than
    // waiting for someone to close a box.
    RecordingPrompter unexpected;
    std::unique_ptr<TestDatabase> database;
    std::atomic<int> switches{0};
    QString killed;
};

TEST_F(FailoverTest, TheClientGoesOnWithTheStandbyThatTookOverAndLosesNothingAcknowledged)
{
    KeptConnection kept;
    RecordingMainWindow window;
    RecordingPrompter prompter;
    constexpr int kBefore = 20;
    for (int i = 0; i < kBefore; ++i)
        ASSERT_EQ(CShuJuKu().AddYuTang(Sample::buyer(QStringLiteral("tb_%1").arg(i))), CShuJuKu::kDone);
    const QString before = [] {
        CShuJuKu db;
        return reachedBy(db);
    }();
    EXPECT_EQ(before, Cluster::addressOf(Cluster::primary()));

    killPrimary();
    // The first write after the loss may find the link gone under it, and is told it was
    // not saved; the one after waits for the standby to take over and is stored there.
    const int first = CShuJuKu().AddYuTang(Sample::buyer(QStringLiteral("tb_after_1")));
    ASSERT_EQ(CShuJuKu().AddYuTang(Sample::buyer(QStringLiteral("tb_after_2"))), CShuJuKu::kDone)
        << prompter.shown().join(u'\n').toStdString();
    EXPECT_LE(prompter.shown().size(), 1) << prompter.shown().join(u'\n').toStdString();
    if (first != CShuJuKu::kDone) {
        EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("与服务器的连接中断，本次修改没有保存。")});
    }

    // Every buyer the old primary acknowledged is on the new one.
    EXPECT_EQ(count(QStringLiteral("YuTang")), kBefore + 1 + (first == CShuJuKu::kDone ? 1 : 0));
    CShuJuKu now;
    EXPECT_NE(reachedBy(now), before);
    EXPECT_EQ(reachedBy(now), Cluster::addressOf(Cluster::primary()));
    EXPECT_EQ(switches.load(), 1);
}

TEST_F(FailoverTest, AWriteInFlightWhenThePrimaryDiesIsFoundOutOnTheStandbyNotSentAgain)
{
    KeptConnection kept;
    RecordingMainWindow window;
    RecordingPrompter prompter;
    ASSERT_EQ(CShuJuKu().AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kDone);
    // Another client of the account holds its lock, so the write waits on the server while
    // the primary's machine dies under it.
    OpenTransaction other(ConnectionSettings::current());
    ASSERT_TRUE(other.error().isEmpty()) << other.error().toStdString();
    QSqlQuery hold(other.database());
    ASSERT_TRUE(hold.exec(QStringLiteral("SELECT 1 FROM AccountLock WHERE SortId = 1 FOR UPDATE")))
        << hold.lastError().text().toStdString();
    killed = Cluster::primary();
    Cluster::killSoon(killed, 1000);

    EXPECT_EQ(CShuJuKu().AddDianPu(QStringLiteral("二店")), CShuJuKu::kFailed);
    // Looked up on the standby that took over: not there, and said so once.
    EXPECT_EQ(prompter.shown(), QStringList{QStringLiteral("与服务器的连接中断，本次修改没有保存。")});
    EXPECT_EQ(count(QStringLiteral("DianPu")), 1);
    EXPECT_EQ(window.entries().size(), 1u);
    // And the client goes on there.
    EXPECT_EQ(CShuJuKu().AddDianPu(QStringLiteral("三店")), CShuJuKu::kDone);
    EXPECT_EQ(count(QStringLiteral("DianPu")), 2);
}

TEST_F(FailoverTest, AStandbyGivenAsTheOnlyAddressIsRefusedWithTheReason)
{
    const QString primary = Cluster::primary();
    const QString standby = primary == QStringLiteral("node1") ? QStringLiteral("node2") : QStringLiteral("node1");
    ConnectionSettings onlyStandby = ConnectionSettings::current();
    onlyStandby.server = Cluster::addressOf(standby);
    RecordingPrompter prompter;
    CShuJuKu db(onlyStandby);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kFailed);
    ASSERT_EQ(prompter.shown().size(), 1) << prompter.shown().join(u'\n').toStdString();
    EXPECT_TRUE(prompter.shown().first().startsWith(DatabaseConnection::failureText(
        QStringLiteral("服务器 %1 是备用服务器,只能读取,不接受修改。").arg(onlyStandby.server))))
        << prompter.shown().first().toStdString();
    EXPECT_EQ(count(QStringLiteral("DianPu")), 0);
}

TEST_F(FailoverTest, TheAdministratorsProgramWritesToThePrimaryOfTheListAndRefusesALoneStandby)
{
    const ConnectionSettings s = ConnectionSettings::current();
    const QString primary = Cluster::primary();
    const QString standby = primary == QStringLiteral("node1") ? QStringLiteral("node2") : QStringLiteral("node1");
    const auto admin = [&](const QString& server, QString& err) {
        QString input;
        QString out;
        QTextStream in(&input);
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        AdminTerminal terminal{in, outStream, errStream, false};
        // The password comes from libpq's passfile, as an administrator's ~/.pgpass gives it.
        const int code = runAdminCommand(
            {QStringLiteral("quorvane-admin"), QStringLiteral("publish-announcement"), QStringLiteral("今晚十点停机维护"),
             QStringLiteral("--driver"), s.driver, QStringLiteral("--server"), server, QStringLiteral("--catalog"),
             s.catalog, QStringLiteral("--login"), s.loginName, QStringLiteral("--ca-file"), s.caFile},
            QStringLiteral("2018.11.09.03"), terminal);
        errStream.flush();
        return code;
    };
    // The standby named first: the program finds the primary all the same.
    QString err;
    EXPECT_EQ(admin(Cluster::addressOf(standby) + u',' + Cluster::addressOf(primary), err), 0)
        << err.toStdString();
    {
        CShuJuKu db;
        QSqlQuery read(db.connection().database());
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT GongGao FROM GongGao")) && read.next());
        EXPECT_EQ(read.value(0).toString().trimmed(), QStringLiteral("今晚十点停机维护"));
    }
    QString refused;
    EXPECT_EQ(admin(Cluster::addressOf(standby), refused), 1);
    EXPECT_TRUE(refused.contains(QStringLiteral("服务器 %1 是备用服务器,只能读取,不接受修改。")
                                     .arg(Cluster::addressOf(standby))))
        << refused.toStdString();
}

// The old primary comes back believing it is the primary: pg_auto_failover makes it a
// standby of the new one, and no write lands on it meanwhile: whatever it acknowledges is
// on the new primary too.
TEST_F(FailoverTest, AnOldPrimaryThatComesBackTakesNoWriteOfItsOwn)
{
    {
        CShuJuKu db;
        QSqlQuery make(db.connection().database());
        ASSERT_TRUE(make.exec(QStringLiteral("CREATE TABLE fence (n integer PRIMARY KEY)")));
    }
    const QString old = killPrimary();
    {
        // The standby takes over.
        CShuJuKu db;
        ASSERT_TRUE(db.IsOpen());
    }
    Cluster::revive(old);
    killed.clear();
    const ConnectionSettings s = ConnectionSettings::current();
    const QString address = Cluster::addressOf(old);
    // Straight to the old primary, taking any session it gives, as a client that knew only
    // it would; each try gets three seconds, after which it counts as not acknowledged.
    const QString target = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=verify-full sslrootcert=%5 "
                                          "target_session_attrs=any connect_timeout=2")
                               .arg(address.section(u':', 0, 0), address.section(u':', 1), s.catalog, s.loginName,
                                    s.caFile);
    QList<int> acknowledged;
    int refused = 0;
    bool whole = false;
    for (int n = 1; n <= 200 && !whole; ++n) {
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), target, QStringLiteral("-c"),
                                            QStringLiteral("INSERT INTO fence VALUES (%1)").arg(n)});
        if (psql.waitForFinished(3000) && psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0)
            acknowledged << n;
        else
            ++refused;
        if (psql.state() != QProcess::NotRunning) {
            psql.kill();
            psql.waitForFinished();
        }
        // A few more tries once it is a standby again.
        whole = n > 5 && Cluster::primary() != old && Cluster::waitHealthy(1);
    }
    EXPECT_TRUE(whole) << "the old primary did not come back as a standby";
    EXPECT_GT(refused, 0);
    CShuJuKu db;
    QSqlQuery on(db.connection().database());
    ASSERT_TRUE(on.exec(QStringLiteral("SELECT n FROM fence ORDER BY n")));
    QList<int> there;
    while (on.next())
        there << on.value(0).toInt();
    for (int n : std::as_const(acknowledged))
        EXPECT_TRUE(there.contains(n)) << "write " << n << " was acknowledged by the old primary only";
    EXPECT_NE(reachedBy(db), address);
}

} // namespace
