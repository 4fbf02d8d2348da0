/*
 * Checks when a database connection must use verified TLS and that the password stays with the
 * client when that cannot be had. The first tests ask TlsRequirement directly about hosts and CA
 * paths, and open one connection that is refused before dialling. The next plays a PostgreSQL
 * server on a loopback socket, run by a thread of its own, and compares the bytes the client sent.
 * The last group needs a real server and its CA from the environment and skips otherwise. Failures
 * are read from the recording prompter, which has to exist before the connection is made.
 */
#include "store/DatabaseConnection.h"
#include "store/TlsRequirement.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Settings for a login at server, with an empty caFile meaning that no CA is configured. Nothing
// is dialled here.
ConnectionSettings remoteAt(const QString& server, const QString& caFile)
{
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.server = server;
    s.catalog = QStringLiteral("quorvane");
    s.loginName = QStringLiteral("owner");
    // A distinctive text, so that a test can search a message or the received bytes for it. Two
    // tests below repeat the literal and must change with it.
    s.password = QStringLiteral("Pw-Never-Sent-42");
    s.caFile = caFile;
    return s;
}

TEST(TlsRequirementTest, EveryHostButALocalOneNeedsTlsAndAConfiguredCa)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("ca.crt"));
    // Opening for writing creates the file, and it stays empty: the cases below expect an empty
    // file to be accepted as the configured CA, while the missing one is refused.
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.crt"));
    const struct {
        QString server;
        QString caFile;
        bool required;
        bool refused;
    } cases[] = {
        {QString(), QString(), false, false},               // the driver's default socket
        {QStringLiteral("/run/postgresql"), ca, false, false}, // a socket: TLS has no part there
        {QStringLiteral("127.0.0.1:5432"), QString(), false, false},
        {QStringLiteral("localhost"), QString(), false, false},
        {QStringLiteral("[::1]:5432"), QString(), false, false},
        {QStringLiteral("127.0.0.1:5432"), ca, true, false}, // a CA configured is used for loopback too
        {QStringLiteral("db.example.lan:5432"), QString(), true, true},
        {QStringLiteral("192.168.1.20"), QString(), true, true},
        {QStringLiteral("[2001:db8::1]:5432"), QString(), true, true},
        {QStringLiteral("128.0.0.1"), QString(), true, true},
        {QStringLiteral("localhost.example.lan"), QString(), true, true},
        {QStringLiteral("db.example.lan:5432"), missing, true, true},
        {QStringLiteral("db.example.lan:5432"), ca, true, false},
        // A primary and its standby: the least local of them decides, for both.
        {QStringLiteral("127.0.0.1:5432,127.0.0.1:5433"), QString(), false, false},
        {QStringLiteral("127.0.0.1:5432,db2.example.lan:5432"), QString(), true, true},
        {QStringLiteral("db1.example.lan:5432,db2.example.lan:5432"), ca, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.server + u' ' + c.caFile).toStdString());
        const TlsRequirement tls(remoteAt(c.server, c.caFile));
        EXPECT_EQ(tls.required(), c.required);
        EXPECT_EQ(tls.refusal().has_value(), c.refused);
        // Each outcome has its own check: a refusal must say that the password was not sent, a
        // connection that needs no TLS must get no options, and an accepted one must get exactly
        // the verifying options. The options of a refused server are not looked at.
        if (c.refused)
            EXPECT_TRUE(tls.refusal()->contains(QStringLiteral("密码未发送")));
        if (!c.required)
            EXPECT_TRUE(tls.connectOptions().isEmpty());
        else if (!c.refused)
            EXPECT_EQ(tls.connectOptions(),
                      QStringLiteral("sslmode=verify-full sslrootcert='%1' channel_binding=require").arg(ca));
    }
}

TEST(TlsRequirementTest, ACaPathIsQuotedForTheDriver)
{
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("it's a \\ ca.crt"));
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString quoted = QString(ca).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    // The space after the closing quote is part of the expected text: it shows that the value ends
    // there and another option follows.
    EXPECT_TRUE(TlsRequirement(remoteAt(QStringLiteral("db.example.lan"), ca))
                    .connectOptions()
                    .contains(QStringLiteral("sslrootcert='%1' ").arg(quoted)));
}

TEST(TlsRequirementTest, ARemoteServerWithoutACaIsNotEvenDialledAndTheOperatorIsTold)
{
    const RecordingPrompter prompter;
    // 192.0.2.0/24 is reserved for documentation: nothing answers there, so an attempt
    // would show as the connect timeout's words instead of the refusal.
    const DatabaseConnection connection(remoteAt(QStringLiteral("192.0.2.1:5432"), QString()));
    EXPECT_FALSE(connection.isOpen());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:服务器 192.0.2.1 不在本机")))
        << prompter.shown()[0].toStdString();
    // The operator learns which option supplies the CA, and the message must not give the password
    // away.
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("--ca-file")));
    EXPECT_FALSE(prompter.shown()[0].contains(QStringLiteral("Pw-Never-Sent-42")));
}

// A server on loopback that answers a TLS request with "no" and then, should the client go
// on in clear, asks for the password in clear text: everything the client sends is kept.
class ServerWithoutTls {
public:
    // Binds, listens and learns the port before the thread starts, so a client may connect as soon
    // as the constructor returns and waits in the backlog until accept(). When a step fails, the
    // port stays 0 and no thread runs, which is why a test checks port() first.
    ServerWithoutTls()
        : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Zeroed, so the port is 0 and the system picks a free one; getsockname() then writes the
        // chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes a thread still waiting in accept(), which then ends without
    // a client. The join must follow, since destroying a std::thread that is still joinable ends
    // the process.
    ~ServerWithoutTls()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
    }
    // The thread holds this, and the object owns a socket, so it must stay where it was made.
    ServerWithoutTls(const ServerWithoutTls&) = delete;
    ServerWithoutTls& operator=(const ServerWithoutTls&) = delete;

    int port() const { return m_port; }
    // Everything the client sent, once it has hung up.
    QByteArray received()
    {
        // The join makes the thread's writes visible here and waits for the conversation to end,
        // so a client must have connected first. A second call finds nothing to join and returns
        // the same bytes.
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    // Takes one client through the conversation, telling the stages apart by how much has arrived
    // in total: 8 bytes are the TLS request, more bytes ending in a zero are the startup message,
    // and further bytes ending in a zero are the password.
    void serve()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        qsizetype startupEnd = 0; // where the client's answer to the password request begins
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            // Zero means that the client hung up, a negative value that the read failed; either
            // ends the record.
            if (got <= 0)
                break;
            m_received.append(buffer, got);
            // The total is compared, not this read, because TCP may deliver a message in pieces.
            // MSG_NOSIGNAL keeps a client that has already gone from ending the test process with
            // SIGPIPE.
            if (m_received.size() == 8) {
                ::send(client, "N", 1, MSG_NOSIGNAL);
            } else if (startupEnd == 0 && m_received.endsWith('\0')) {
                // AuthenticationCleartextPassword
                ::send(client, "R\0\0\0\x08\0\0\0\x03", 9, MSG_NOSIGNAL);
                startupEnd = m_received.size();
            } else if (startupEnd > 0 && m_received.size() > startupEnd && m_received.endsWith('\0')) {
                break; // the password message, whole
            }
        }
        ::close(client);
    }

    int m_listener;
    int m_port = 0;
    std::thread m_thread;
    // Written by the server thread and read only after the join in received(), so it needs no
    // lock.
    QByteArray m_received;
};

// The test server's CA, where the throwaway server's start names it.
QString testServerCa()
{
    // Empty when the variable is unset, which makes the tests that need the CA skip.
    return qEnvironmentVariable("QUORVANE_TEST_PGSSLROOTCERT");
}

TEST(TlsTest, AServerThatRefusesTlsGetsNothingButTheRequestForIt)
{
    if (testServerCa().isEmpty())
        GTEST_SKIP() << "needs the CA of the test server (QUORVANE_TEST_PGSSLROOTCERT)";
    const RecordingPrompter prompter;
    const QString password = QStringLiteral("Pw-Never-Sent-42");
    {
        ServerWithoutTls server;
        ASSERT_NE(server.port(), 0);
        const DatabaseConnection connection(
            remoteAt(QStringLiteral("127.0.0.1:%1").arg(server.port()), testServerCa()));
        EXPECT_FALSE(connection.isOpen());
        // The SSLRequest, eight bytes, and nothing after the server said no.
        EXPECT_EQ(server.received(), QByteArray("\0\0\0\x08\x04\xd2\x16\x2f", 8));
    }
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("未能与服务器 127.0.0.1 建立经验证的加密连接")))
        << prompter.shown()[0].toStdString();
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("密码未发送")));

    // Without a CA, on loopback, the client goes on in clear as it always did, and the
    // same server is handed the password: what it catches is what was refused above.
    ServerWithoutTls server;
    const DatabaseConnection clear(remoteAt(QStringLiteral("127.0.0.1:%1").arg(server.port()), QString()));
    EXPECT_FALSE(clear.isOpen());
    EXPECT_TRUE(server.received().contains(password.toUtf8()));
}

class TlsServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() keeps the test body from running.
        if (!postgresConfigured() || testServerCa().isEmpty())
            GTEST_SKIP() << "needs the throwaway test server with its CA (QUORVANE_TEST_PGSSLROOTCERT)";
    }

    RecordingPrompter prompter;
};

TEST_F(TlsServerTest, TheTestServerIsReachedByVerifiedTlsWithABoundScramExchange)
{
    DatabaseConnection connection(TestDatabase::postgresSettings(QStringLiteral("postgres")));
    ASSERT_TRUE(connection.isOpen()) << connection.openError().toStdString();
    QSqlQuery query(connection.database());
    // The server is asked about this very session, so the answer does not rest on what the client
    // believes.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(0).toBool());
}

TEST_F(TlsServerTest, ACertificateFromAnotherCaIsRefusedBeforeAnyPasswordGoesOut)
{
    QTemporaryDir dir;
    const QString otherCa = dir.filePath(QStringLiteral("other-ca.crt"));
    QProcess openssl;
    // Makes a self-signed certificate that did not sign the test server's, with an unencrypted key
    // so that openssl asks for no passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("other-ca.key")), QStringLiteral("-out"),
                   otherCa});
    // False when openssl could not be started or took longer than 30 seconds; the exit code means
    // something only after this.
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    // The superuser's password is right: only the certificate stands in the way.
    ConnectionSettings impostor = TestDatabase::postgresSettings(QStringLiteral("postgres"));
    impostor.caFile = otherCa;
    const DatabaseConnection refused(impostor);
    EXPECT_FALSE(refused.isOpen());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("建立经验证的加密连接"))) << prompter.shown()[0].toStdString();
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("certificate verify failed")))
        << prompter.shown()[0].toStdString();
}

TEST_F(TlsServerTest, AServerAskingForThePasswordInClearIsRefusedEvenOverVerifiedTls)
{
    // The throwaway server asks plain_password_probe for its password in clear text.
    const QString role = QStringLiteral("plain_password_probe");
    const QString password = QStringLiteral("Probe-Pw-%1").arg(QCoreApplication::applicationPid());
    {
        DatabaseConnection admin(TestDatabase::postgresSettings(QStringLiteral("postgres")));
        QSqlQuery query(admin.database());
        ASSERT_TRUE(query.exec(QStringLiteral("DO $$ BEGIN CREATE ROLE plain_password_probe LOGIN; "
                                              "EXCEPTION WHEN duplicate_object THEN NULL; END $$")))
            << query.lastError().text().toStdString();
        // A role belongs to the whole server; each run sets its own password.
        ASSERT_TRUE(query.prepare(QStringLiteral("SELECT format('ALTER ROLE plain_password_probe PASSWORD %L', "
                                                 "CAST(? AS text))")));
        // ALTER ROLE takes no bound parameters, so the server builds the statement itself: %L
        // quotes the password as a literal, and the cast gives the parameter a type that format()
        // could not infer.
        query.addBindValue(password);
        ASSERT_TRUE(query.exec() && query.next()) << query.lastError().text().toStdString();
        // Copied out before the same query runs the statement, which discards this result.
        const QString alter = query.value(0).toString();
        ASSERT_TRUE(query.exec(alter)) << query.lastError().text().toStdString();
    }
    ConnectionSettings probe = TestDatabase::postgresSettings(QStringLiteral("postgres"));
    probe.loginName = role;
    probe.password = password;

    const DatabaseConnection refused(probe);
    EXPECT_FALSE(refused.isOpen());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("建立经验证的加密连接"))) << prompter.shown()[0].toStdString();
    // A password asked for in clear text offers no channel binding, so the client stops there
    // although the certificate was accepted.
    EXPECT_TRUE(prompter.shown()[0].contains(QStringLiteral("channel binding"))) << prompter.shown()[0].toStdString();

    // The same login over the same verified TLS, but without channel binding demanded,
    // hands the password over and is let in: the refusal above kept it back.
    const QString name = QStringLiteral("plain-password-control");
    {
        // The inner block ends the handle's life before removeDatabase(), which warns of a
        // connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const ConnectionSettings::ServerAddress address = probe.serverAddress();
        db.setHostName(address.host);
        db.setPort(address.port.value_or(5432));
        db.setDatabaseName(probe.catalog);
        db.setUserName(role);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("sslmode=verify-full sslrootcert='%1'").arg(testServerCa()));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace
