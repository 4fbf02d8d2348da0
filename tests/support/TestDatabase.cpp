#include "tests/support/TestDatabase.h"

#include "store/CShuJuKu.h"
#include "store/AccessControl.h"
#include "store/Schema.h"
#include "store/SchemaVersion.h"
#include "store/SqliteJournal.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Runs one statement on the test server's maintenance database.
void administer(const QString& statement)
{
    const ConnectionSettings admin = TestDatabase::postgresSettings(QStringLiteral("postgres"));
    const QString name = QStringLiteral("test-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(admin.hostList());
        // Of a primary and its standby, the primary.
        db.setConnectOptions(QStringLiteral("port='%1' target_session_attrs=read-write").arg(admin.portList()));
        db.setDatabaseName(admin.catalog);
        db.setUserName(admin.loginName);
        db.setPassword(admin.password);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

QString uniqueDatabaseName()
{
    static std::atomic<int> counter{0};
    // A test process that crashed leaves its databases behind, and its number comes again.
    static const quint32 run = QRandomGenerator::global()->generate();
    return QStringLiteral("quorvane_test_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(run, 8, 16, QLatin1Char('0'))
        .arg(++counter);
}

} // namespace

bool postgresConfigured()
{
    return !qEnvironmentVariableIsEmpty("QUORVANE_TEST_PGHOST");
}

bool clusterConfigured()
{
    return !qEnvironmentVariableIsEmpty("QUORVANE_TEST_CLUSTER_SERVER");
}

void aimAtCluster()
{
    qputenv("QUORVANE_TEST_PGSERVER", qgetenv("QUORVANE_TEST_CLUSTER_SERVER"));
    qputenv("QUORVANE_TEST_PGHOST", qgetenv("QUORVANE_TEST_CLUSTER_SERVER").split(':').first());
    qputenv("QUORVANE_TEST_PGUSER", qgetenv("QUORVANE_TEST_CLUSTER_USER"));
    qputenv("QUORVANE_TEST_PGSSLROOTCERT", qgetenv("QUORVANE_TEST_CLUSTER_SSLROOTCERT"));
}

std::vector<Backend> testBackends()
{
    std::vector<Backend> backends{Backend::Sqlite};
    if (postgresConfigured())
        backends.push_back(Backend::Postgres);
    return backends;
}

std::string backendName(Backend backend)
{
    return backend == Backend::Postgres ? "PostgreSQL" : "SQLite";
}

ConnectionSettings TestDatabase::postgresSettings(const QString& catalog)
{
    ConnectionSettings s;
    s.driver = QStringLiteral("QPSQL");
    s.server = qEnvironmentVariable("QUORVANE_TEST_PGSERVER",
                                    qEnvironmentVariable("QUORVANE_TEST_PGHOST") + u':' +
                                        qEnvironmentVariable("QUORVANE_TEST_PGPORT", QStringLiteral("5432")));
    s.catalog = catalog;
    s.loginName = qEnvironmentVariable("QUORVANE_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("QUORVANE_TEST_PGPASSWORD");
    // The throwaway server speaks TLS from a CA of its own, so the tests connect as a
    // team's client does; the superuser's password comes from libpq's PGPASSFILE.
    s.caFile = qEnvironmentVariable("QUORVANE_TEST_PGSSLROOTCERT");
    return s;
}

TestDatabase::TestDatabase(Backend backend)
    : m_backend(backend)
{
    if (backend == Backend::Postgres) {
        m_settings = postgresSettings(uniqueDatabaseName());
        // The name is made here from numbers, never from input.
        administer(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_settings.catalog));
    } else {
        m_settings.driver = QStringLiteral("QSQLITE");
        m_settings.catalog = m_dir.filePath(QStringLiteral("quorvane.db"));
    }
}

TestDatabase::~TestDatabase()
{
    // FORCE ends sessions still connected to the database; without it PostgreSQL refuses the drop.
    if (m_backend == Backend::Postgres)
        administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_settings.catalog));
}

void TestDatabase::makeCurrent() const
{
    ConnectionSettings::setCurrent(m_settings);
}

void TestDatabase::createSchema() const
{
    const std::optional<QString> error = makeSchema();
    // The message is built only when the assertion fails, so error holds a value there.
    ASSERT_FALSE(error) << error->toStdString();
}

std::optional<QString> TestDatabase::makeSchema() const
{
    CShuJuKu db(m_settings);
    if (!db.IsOpen())
        return QStringLiteral("the database does not open");
    // Test databases are kept the way start-up keeps a real one.
    if (m_backend == Backend::Sqlite) {
        if (std::optional<QString> warning = SqliteJournal::useWriteAheadLog(db.connection().database()))
            return warning;
    }
    if (std::optional<QString> error =
            Schema::ensure(db.connection().database(), db.connection().backend(), QStringLiteral("2018.11.09.03")))
        return error;
    // A new database is made at the latest version, as the first start makes it.
    if (std::optional<QString> error =
            SchemaVersion::record(db.connection(), SchemaVersion::latest(SchemaVersion::steps())))
        return error;
    // A shared server's tables come with the roles, policies and functions that keep
    // accounts apart, as the administrator's create-tables installs them.
    if (m_backend == Backend::Postgres)
        return AccessControl::install(db.connection());
    return std::nullopt;
}
