/*
 * Checks how a store object opens its database connection, how two connections behave beside each
 * other, and what the user is told when opening fails. The parameterised tests run the same body
 * against each backend, using the settings and recorder their fixture provides; the plain tests
 * below them build their own settings. A failed open is reported from the constructor, so a
 * recorder has to exist before the store object, and later calls return failure codes. The
 * remaining tests cover reading and saving settings, parsing server addresses, the SQLite journal
 * mode and the order in which several hosts are tried. That last part keeps its state in static
 * functions, so what one step records carries over to the next.
 */
#include "store/CShuJuKu.h"
#include "store/KeptConnection.h"
#include "store/ServerHost.h"
#include "store/SqliteJournal.h"
#include "tests/support/BackendTest.h"

#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <future>

namespace {

// Adds nothing to its base: `database`, `prompter` and the backend from GetParam() come from
// BackendTest.
class ConnectionTest : public BackendTest {};

TEST_P(ConnectionTest, OpensSilently)
{
    CShuJuKu db(database.settings());
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.connection().backend(), GetParam());
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(ConnectionTest, TwoLiveObjectsUseTwoConnections)
{
    database.createSchema();
    CShuJuKu first(database.settings());
    CShuJuKu second(database.settings());
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    // Qt finds a connection by its name, so two objects under one name would share a session and
    // the isolation checked below would prove nothing.
    EXPECT_NE(first.connection().connectionName(), second.connection().connectionName());

    // BEGIN is sent as plain SQL and belongs to the session, so the insert made through a separate
    // QSqlQuery on the same database joins the transaction.
    QSqlQuery begin(first.connection().database());
    ASSERT_TRUE(begin.exec(QStringLiteral("BEGIN")));
    QSqlQuery insert(first.connection().database());
    insert.prepare(QStringLiteral("INSERT INTO FenZu (SortId, FenZu) VALUES (?, ?)"));
    insert.addBindValue(1);
    insert.addBindValue(QStringLiteral("未提交"));
    ASSERT_TRUE(insert.exec());

    // The other connection does not see the first one's open transaction.
    QSqlQuery count(second.connection().database());
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM FenZu")));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), 0);
    ASSERT_TRUE(begin.exec(QStringLiteral("ROLLBACK")));
}

TEST_P(ConnectionTest, AWriteWaitsForAnotherConnectionsOpenTransactionAndThenSucceeds)
{
    database.createSchema();
    CShuJuKu first(database.settings());
    QSqlQuery query(first.connection().database());
    // The row is committed before BEGIN so that both updates hit it. On PostgreSQL an update that
    // matches no row takes no row lock, and the second write would have nothing to wait for.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO DianPu (SortId, DianPu) VALUES (1, '旗舰店')")));
    ASSERT_TRUE(query.exec(QStringLiteral("BEGIN")));
    // It is this update, not BEGIN, that takes the lock: on the row in PostgreSQL, on the whole
    // database for writing in SQLite.
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE DianPu SET DianPu = '第一'")));

    // The second store object is built inside the task because a Qt database connection may be
    // used only in the thread that created it. The settings are copied into the lambda for the
    // same reason of independence. The result is empty on success and otherwise the driver's
    // error, so a failure shows its cause in the comparison below.
    std::future<QString> second = std::async(std::launch::async, [settings = database.settings()] {
        CShuJuKu db(settings);
        QSqlQuery update(db.connection().database());
        return update.exec(QStringLiteral("UPDATE DianPu SET DianPu = '第二'")) ? QString() : update.lastError().text();
    });
    // The bound only says how long to watch: the second write may not end before the first
    // transaction does, however long that takes.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
    // An empty string means the update waited and then went through, rather than giving up with a
    // lock or busy error.
    EXPECT_EQ(second.get(), QString());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT DianPu FROM DianPu")));
    ASSERT_TRUE(query.next());
    // The waiting update ran after the commit, so its value replaces the first one.
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("第二"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_P(ConnectionTest, AReadInProgressDoesNotHoldUpAnotherConnectionsWrite)
{
    database.createSchema();
    CShuJuKu reader(database.settings());
    CShuJuKu writer(database.settings());
    QSqlQuery write(writer.connection().database());
    // Two rows are needed so that one is still unread when the other connection writes.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(write.exec(QStringLiteral("INSERT INTO FenZu (SortId, FenZu) VALUES (1, '售后')")));

    QSqlQuery read(reader.connection().database());
    // Has to be set before exec(). With the PostgreSQL driver it lets rows arrive as they are
    // read; otherwise the whole result would already be in the client and no read would be in
    // progress.
    read.setForwardOnly(true);
    ASSERT_TRUE(read.exec(QStringLiteral("SELECT FenZu FROM FenZu")));
    ASSERT_TRUE(read.next());
    EXPECT_TRUE(write.exec(QStringLiteral("INSERT INTO FenZu (SortId, FenZu) VALUES (1, '售前')")))
        << write.lastError().text().toStdString();
    // The reader goes on with what it started to read.
    EXPECT_TRUE(read.next());
    // The table now holds three rows, but the select works from the state at its start: the first
    // next() gave row one, the second gave row two, and the row inserted in between does not
    // appear.
    EXPECT_FALSE(read.next());
}

TEST_P(ConnectionTest, FailureIsShownOnceAndEveryStatementThenFails)
{
    ConnectionSettings wrong = database.settings();
    // Only the catalog is changed, so the failure has a single cause. SQLite would create a
    // missing file in an ordinary folder, but under /proc no folder or file can be made, even by
    // root.
    if (GetParam() == Backend::Postgres)
        wrong.catalog = QStringLiteral("no_such_database");
    else
        wrong.catalog = QStringLiteral("/proc/no/such/folder/quorvane.db");
    {
        // The block ends before the messages are counted, so anything said while the object is
        // destroyed would be counted too.
        CShuJuKu db(wrong);
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(db.connection().openError().isEmpty());
        QSqlQuery query(db.connection().database());
        EXPECT_FALSE(query.exec(QStringLiteral("SELECT 1")));
        // Every operation fails without a message of its own: the user has been told why.
        EXPECT_EQ(db.Login(QStringLiteral("zhang01"), QStringLiteral("Secret1")), CShuJuKu::kQueryFailed);
        EXPECT_EQ(db.Register(QStringLiteral("zhang01"), QStringLiteral("Secret1"), {}, {}, QStringLiteral("code"), {},
                              QStringLiteral("answer")),
                  CShuJuKu::kQueryFailed);
        EXPECT_EQ(db.QueryNotices(), CShuJuKu::kQueryFailed);
        // LoadAll gives no result to compare here; what counts is that it returns and adds no
        // message.
        db.LoadAll([](const LoadProgress&) {});
        EXPECT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kFailed);
        EXPECT_EQ(db.DeleteFenZu(CFenZu{}), CShuJuKu::kFailed);
    }
    const QStringList shown = prompter.shown();
    // One message stands for the failed open and the six store operations after it.
    ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:"))) << shown[0].toStdString();
    // The fixed text ends in a colon, so a longer message means that a reason follows it.
    EXPECT_GT(shown[0].size(), QStringLiteral("连接数据库失败!\r\n错误信息:").size());
}

TEST_P(ConnectionTest, AStatementOnAConnectionLostAfterItOpenedSaysWhy)
{
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "an embedded database is never lost";
    database.createSchema();
    CShuJuKu db(database.settings());
    QSqlQuery backend(db.connection().database());
    // The number identifies the server process behind this session. The query stays on its row,
    // because value(0) is bound further down after another connection has been opened.
    ASSERT_TRUE(backend.exec(QStringLiteral("SELECT pg_backend_pid()")) && backend.next());
    {
        // What a server restart does to every session, done to this one only.
        CShuJuKu other(database.settings());
        QSqlQuery terminate(other.connection().database());
        // The second argument is a wait in milliseconds: the call returns true once the process
        // has really ended, within ten seconds. Without it the call would return as soon as the
        // signal was sent, and the next statement might still find the session alive.
        terminate.prepare(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"));
        terminate.addBindValue(backend.value(0));
        ASSERT_TRUE(terminate.exec() && terminate.next() && terminate.value(0).toBool())
            << terminate.lastError().text().toStdString();
    }
    // The statement that meets the loss has the driver's words; after it, the driver has
    // none and ours are shown.
    EXPECT_EQ(db.QueryNotices(), CShuJuKu::kQueryFailed);
    EXPECT_EQ(db.QueryNotices(), CShuJuKu::kQueryFailed);
    const QStringList shown = prompter.shown();
    // Unlike after a failed open, each failing call speaks here, because the user has not yet been
    // told of the loss.
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    const QString notConnected = QStringLiteral("数据库没有连接:");
    EXPECT_TRUE(shown[0].startsWith(notConnected)) << shown[0].toStdString();
    // Only a fragment is compared, as the rest of the sentence is the server's or the driver's
    // wording.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("terminat"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("数据库没有连接:与数据库的连接已断开"));
}

// TEST_P bodies do not run until their suite is instantiated, so a parameterised test added to
// this fixture is covered by this line as well.
QUORVANE_ON_EVERY_BACKEND(ConnectionTest);

TEST(ConnectionFailureTest, UnreachableServerIsReported)
{
    // Declared before the store object because the failure is reported while that object is being
    // constructed.
    RecordingPrompter prompter;
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    // Port 1 on the loopback address normally has no listener, so the connection is refused at
    // once and no network is needed.
    s.server = QStringLiteral("127.0.0.1:1");
    s.catalog = QStringLiteral("quorvane");
    CShuJuKu db(s);
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:")));
}

TEST(ConnectionFailureTest, CorruptDatabaseFileIsReportedAndLeftAlone)
{
    RecordingPrompter prompter;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvane.db"));
    // The content must not be empty: SQLite takes a file of zero length for a new database and
    // would open it. 8192 bytes of 'x' are long enough to hold a header, but not a valid one.
    const QByteArray garbage(8192, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    ConnectionSettings s;
    // The driver is left unset, which means SQLite.
    s.catalog = path;
    {
        // The object is gone before the file is read again, so the comparison also covers what
        // closing might write.
        CShuJuKu db(s);
        EXPECT_FALSE(db.IsOpen());
    }
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].startsWith(QStringLiteral("连接数据库失败!\r\n错误信息:")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

TEST(SqliteJournalTest, TheWriteAheadLogIsUsedOrWhyNotIsSaid)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quorvane.db"));
    {
        ConnectionSettings s;
        s.catalog = file;
        CShuJuKu db(s);
        QSqlQuery query(db.connection().database());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    }
    // Copied after the connection has closed: SQLite then moves the content of a write-ahead log
    // into the main file, so copying that one file is enough. The copy gives the read-only case a
    // file of its own.
    ASSERT_TRUE(QFile::copy(file, file + QStringLiteral("-other")));
    // A database in memory has no file to keep a log beside, and a read-only connection cannot
    // change the journal mode, so both must come back with a warning.
    const struct {
        const char* what;
        QString catalog;
        QString options;
        bool used;
    } cases[] = {
        {"a file", file, QString(), true},
        {"a database in memory", QStringLiteral(":memory:"), QString(), false},
        {"a file open for reading only", file + QStringLiteral("-other"), QStringLiteral("QSQLITE_OPEN_READONLY"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("journal-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(c.catalog);
            // Options are read by open(), so they have to be set before it.
            db.setConnectOptions(c.options);
            ASSERT_TRUE(db.open());
            const std::optional<QString> warning = SqliteJournal::useWriteAheadLog(db);
            // No value returned means that the log is in use; a value is the text saying why it is
            // not.
            EXPECT_EQ(!warning, c.used);
            if (warning) {
                EXPECT_TRUE(warning->startsWith(QStringLiteral("数据库文件无法启用WAL日志模式")))
                    << warning->toStdString();
            }
        }
        // The name is used again in the next pass, so it has to be freed. Qt requires that no
        // QSqlDatabase copy is alive at this point, which is why `db` lives in the inner block.
        QSqlDatabase::removeDatabase(name);
    }
}

TEST(ConnectionSettingsTest, EmbeddedDatabaseIsTheDefault)
{
    const ConnectionSettings none = ConnectionSettings().resolved();
    EXPECT_EQ(none.driver, QStringLiteral("QSQLITE"));
    // The folder depends on the machine and the user, so only the file name is compared.
    EXPECT_TRUE(none.catalog.endsWith(QStringLiteral("/quorvane.db")));
    // The backend is known even for settings that have not been through resolved().
    EXPECT_EQ(ConnectionSettings().backend(), Backend::Sqlite);
}

TEST(ConnectionSettingsTest, AServerAddressIsReadAsHostAndPort)
{
    // One colon separates host and port. An IPv6 address needs brackets to carry a port:
    // "[::1]:5432" gives host "::1" and port 5432, while a bare "2001:db8::7" is taken whole as
    // the host. A port that is not given stays unset instead of becoming a default number, and 1
    // and 65535 are the ends of the accepted range.
    const struct {
        QString server;
        QString host;
        std::optional<int> port;
    } cases[] = {
        {QStringLiteral("db.example.lan"), QStringLiteral("db.example.lan"), std::nullopt},
        {QStringLiteral("db.example.lan:5433"), QStringLiteral("db.example.lan"), 5433},
        {QStringLiteral("10.0.0.5:5432"), QStringLiteral("10.0.0.5"), 5432},
        {QStringLiteral("[::1]:5432"), QStringLiteral("::1"), 5432},
        {QStringLiteral("[fe80::1%eth0]"), QStringLiteral("fe80::1%eth0"), std::nullopt},
        {QStringLiteral("::1"), QStringLiteral("::1"), std::nullopt},
        {QStringLiteral("2001:db8::7"), QStringLiteral("2001:db8::7"), std::nullopt},
        {QStringLiteral("db.example.lan:1"), QStringLiteral("db.example.lan"), 1},
        {QStringLiteral("db.example.lan:65535"), QStringLiteral("db.example.lan"), 65535},
        {QString(), QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        ConnectionSettings s;
        s.server = c.server;
        const ConnectionSettings::ServerAddress address = s.serverAddress();
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(s.serverAddressMistake(), std::nullopt);
    }
}

TEST(ConnectionSettingsTest, AListOfAddressesIsReadAsEachHostWithItsPortInOrder)
{
    // Hosts and ports are lists matched by position, in the form libpq takes.
    // "db1.example.lan:6000,db2.example.lan" must give "6000," with the empty second place kept:
    // libpq applies a lone "6000" to every host, which would send the second one to the wrong
    // port. When no address has a port, the list is empty altogether.
    const struct {
        QString server;
        QString hosts;
        QString ports;
    } cases[] = {
        {QStringLiteral("db1.example.lan:5432,db2.example.lan:5433"), QStringLiteral("db1.example.lan,db2.example.lan"),
         QStringLiteral("5432,5433")},
        {QStringLiteral("db1.example.lan,db2.example.lan"), QStringLiteral("db1.example.lan,db2.example.lan"),
         QString()},
        {QStringLiteral("db1.example.lan:6000,db2.example.lan"), QStringLiteral("db1.example.lan,db2.example.lan"),
         QStringLiteral("6000,")},
        {QStringLiteral("[::1]:5432,10.0.0.5:5433,2001:db8::7"), QStringLiteral("::1,10.0.0.5,2001:db8::7"),
         QStringLiteral("5432,5433,")},
        {QStringLiteral("db.example.lan:5432"), QStringLiteral("db.example.lan"), QStringLiteral("5432")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        ConnectionSettings s;
        s.server = c.server;
        EXPECT_EQ(s.serverAddressMistake(), std::nullopt);
        EXPECT_EQ(s.hostList(), c.hosts);
        EXPECT_EQ(s.portList(), c.ports);
        // Splitting an empty string gives one empty item, so empty settings count as one address
        // with an empty host.
        EXPECT_EQ(s.serverAddresses().size(), c.hosts.split(u',').size());
        EXPECT_EQ(s.serverAddress().host, c.hosts.split(u',').first());
    }
}

TEST(ConnectionSettingsTest, AnAddressThatIsNoneOfTheFormsIsNamedAsAMistakeAndNeverConnected)
{
    // "+5432" and " 5432" are here because an ordinary number conversion would accept them; a port
    // must consist of digits alone. Where a comma has nothing beside it there is no single address
    // to name, so the message quotes the whole list, as for "db1,,db2".
    const struct {
        QString server;
        QString why;
        QString list = {}; // the whole --server when the address is one of a list
    } cases[] = {
        {QStringLiteral("db.example.lan:pg"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1:99999"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1:0"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1:"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1:+5432"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("127.0.0.1: 5432"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("[::1]:abc"), QStringLiteral("端口须为1到65535之间的整数")},
        {QStringLiteral("db host:5432"), QStringLiteral("主机名不能含空白字符")},
        {QStringLiteral(" db.example.lan"), QStringLiteral("主机名不能含空白字符")},
        {QStringLiteral(":5432"), QStringLiteral("缺少主机名")},
        {QStringLiteral("[]:5432"), QStringLiteral("缺少主机名")},
        {QStringLiteral("[::1:5432"), QStringLiteral("缺少与“[”配对的“]”")},
        {QStringLiteral("[::1]5432"), QStringLiteral("“]”之后只能是“:端口”")},
        // Of a list, the address that is wrong is named.
        {QStringLiteral("127.0.0.1:pg"), QStringLiteral("端口须为1到65535之间的整数"), QStringLiteral("db1:5432,127.0.0.1:pg")},
        {QStringLiteral("db 2"), QStringLiteral("主机名不能含空白字符"), QStringLiteral("db1,db 2")},
        {QStringLiteral("db1:5432,"), QStringLiteral("逗号之间缺少服务器地址")},
        {QStringLiteral(",db2:5432"), QStringLiteral("逗号之间缺少服务器地址")},
        {QStringLiteral("db1,,db2"), QStringLiteral("逗号之间缺少服务器地址")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.server + u' ' + c.list).toStdString());
        ConnectionSettings s = TestDatabase::postgresSettings(QStringLiteral("quorvane"));
        s.server = c.list.isEmpty() ? c.server : c.list;
        // For the list "db1,db 2" the expected text quotes just "db 2", the part to be corrected.
        const QString mistake = QStringLiteral("服务器地址“%1”无效:%2").arg(c.server, c.why);
        EXPECT_EQ(s.serverAddressMistake(), mistake);
        RecordingPrompter prompter;
        CShuJuKu db(s);
        EXPECT_FALSE(db.IsOpen());
        // The text must match completely. A connection attempt would have brought the driver's own
        // words, so this also shows that the address was turned down beforehand.
        EXPECT_EQ(prompter.shown(), QStringList{DatabaseConnection::failureText(mistake)});
    }
}

TEST(ConnectionSettingsTest, PasswordIsStoredProtected)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quorvane.ini"));
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.server = QStringLiteral("db.example:5433");
    s.catalog = QStringLiteral("铺子");
    s.loginName = QStringLiteral("operator");
    s.password = QStringLiteral("S3cret-密码");
    s.caFile = QStringLiteral("/etc/quorvane/team-ca.crt");
    {
        // QSettings writes its changes out when it is destroyed at the latest, so the block has to
        // end before the raw file is read.
        QSettings settings(file, QSettings::IniFormat);
        ASSERT_TRUE(s.save(settings));
    }
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Only the ASCII part is searched for: the INI format escapes other characters, so the full
    // password would not be found even if it were stored as it is.
    EXPECT_FALSE(bytes.contains("S3cret"));

    QSettings settings(file, QSettings::IniFormat);
    const ConnectionSettings loaded = ConnectionSettings::load(settings);
    EXPECT_EQ(loaded.driver, s.driver);
    EXPECT_EQ(loaded.server, s.server);
    EXPECT_EQ(loaded.catalog, s.catalog);
    EXPECT_EQ(loaded.loginName, s.loginName);
    // The password has to come back exactly, non-ASCII characters included, because the database
    // login needs it; a one-way hash would not do.
    EXPECT_EQ(loaded.password, s.password);
    EXPECT_EQ(loaded.caFile, s.caFile);
    EXPECT_EQ(loaded.backend(), Backend::Postgres);
}

} // namespace

TEST(ServerHostTest, TheHostLastReachedIsTriedFirstAndASwitchToAnotherIsToldOnce)
{
    int switches = 0;
    // The handler is kept in static state and refers to a local counter, so it must be taken out
    // before this test returns.
    ServerHost::onSwitch([&] { ++switches; });
    ConnectionSettings pair;
    pair.server = QStringLiteral("10.0.0.1:5432,10.0.0.2:5433,[::1]");
    const struct {
        QString reached;
        QString triedFirst;
        int switchesSoFar;
    } steps[] = {
        {QStringLiteral("10.0.0.1:5432"), QStringLiteral("10.0.0.1:5432,10.0.0.2:5433,[::1]"), 0}, // the first
        {QStringLiteral("10.0.0.1:5432"), QStringLiteral("10.0.0.1:5432,10.0.0.2:5433,[::1]"), 0}, // again there
        {QStringLiteral("10.0.0.2:5433"), QStringLiteral("10.0.0.2:5433,10.0.0.1:5432,[::1]"), 1}, // the standby
        {QStringLiteral("10.0.0.2:5433"), QStringLiteral("10.0.0.2:5433,10.0.0.1:5432,[::1]"), 1}, // the listener too
        {QStringLiteral("::1:5432"), QStringLiteral("[::1],10.0.0.1:5432,10.0.0.2:5433"), 2},
    };
    // Nothing reached yet: the list as configured.
    EXPECT_EQ(ServerHost::lastReachedFirst(pair), pair.server);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.reached.toStdString());
        ServerHost::reached(pair, step.reached);
        EXPECT_EQ(ServerHost::lastReachedFirst(pair), step.triedFirst);
        EXPECT_EQ(switches, step.switchesSoFar);
    }
    // Another server configured is no switch, and a single server never is one.
    ConnectionSettings other;
    other.server = QStringLiteral("10.0.0.7:5432,10.0.0.8:5432");
    ServerHost::reached(other, QStringLiteral("10.0.0.8:5432"));
    ConnectionSettings single;
    single.server = QStringLiteral("10.0.0.9:5432");
    ServerHost::reached(single, QStringLiteral("10.0.0.9:5432"));
    EXPECT_EQ(ServerHost::lastReachedFirst(single), single.server);
    EXPECT_EQ(switches, 2);
    ServerHost::onSwitch({});
    ServerHost::reached(other, QStringLiteral("10.0.0.7:5432"));
    EXPECT_EQ(switches, 2);
}

TEST(ServerHostTest, WithEveryHostDownTheOperatorIsToldOnceThatTheServerCannotBeReached)
{
    // Two loopback ports nothing listens on, as a primary and a standby both down.
    ConnectionSettings bothDown;
    bothDown.driver = QStringLiteral("QPSQL");
    bothDown.server = QStringLiteral("127.0.0.1:1,127.0.0.1:2");
    bothDown.catalog = QStringLiteral("quorvane");
    bothDown.loginName = QStringLiteral("lobby");
    bothDown.switchPatience = std::chrono::milliseconds(600);
    KeptConnection kept;
    RecordingPrompter prompter;
    CShuJuKu db(bothDown);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.AddDianPu(QStringLiteral("旗舰店")), CShuJuKu::kFailed);
    // Two hosts failed and a write was tried as well, but a single message covers them all.
    ASSERT_EQ(prompter.shown().size(), 1);
    // With an empty reason failureText gives just the fixed opening, which serves as the prefix
    // here.
    EXPECT_TRUE(prompter.shown().first().startsWith(DatabaseConnection::failureText(QString())));
    EXPECT_TRUE(prompter.shown().first().contains(QStringLiteral("127.0.0.1"))) << prompter.shown().first().toStdString();
}
