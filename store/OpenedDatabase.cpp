#include "store/OpenedDatabase.h"

#include "store/DatabaseConnection.h"
#include "store/PostgresRows.h"
#include "store/SqliteFiles.h"
#include "store/TlsRequirement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <libpq-fe.h>

namespace {

QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("quorvane-%1").arg(++counter);
}

} // namespace

OpenedDatabase::OpenedDatabase(const ConnectionSettings& settings)
    : m_name(nextConnectionName())
    , m_settings(settings)
{
    m_openError = open(settings.resolved());
    if (!m_openError.isEmpty())
        m_db.close();
}

OpenedDatabase::~OpenedDatabase()
{
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool OpenedDatabase::fitForReuse()
{
    if (!isOpen())
        return false;
    // A statement that failed inside a transaction leaves the transaction open.
    PGconn* handle = postgresHandle(m_db);
    return handle && PQtransactionStatus(handle) == PQTRANS_IDLE;
}

bool OpenedDatabase::isOpen() const
{
    if (!m_db.isOpen())
        return false;
    // A statement that found the server gone leaves the connection bad, while the driver
    // may still call it open.
    PGconn* handle = postgresHandle(m_db);
    return !handle || PQstatus(handle) == CONNECTION_OK;
}

void OpenedDatabase::refuse(const QString& why)
{
    m_db.close();
    m_openError = why;
}

QString OpenedDatabase::open(const ConnectionSettings& settings)
{
    const Backend backend = settings.backend();
    m_db = QSqlDatabase::addDatabase(settings.driver, m_name);
    m_db.setDatabaseName(settings.catalog);
    if (backend == Backend::Sqlite) {
        // Made private before SQLite makes them readable by everyone.
        SqliteFiles::prepare(settings.catalog);
        // Other clients may hold the write lock for a moment; wait rather than fail.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        if (const std::optional<QString> mistake = settings.serverAddressMistake())
            return *mistake;
        const ConnectionSettings::ServerAddress address = settings.serverAddress();
        m_db.setHostName(address.host);
        if (address.port)
            m_db.setPort(*address.port);
        m_db.setUserName(settings.loginName);
        m_db.setPassword(settings.password);
    }
    const TlsRequirement tls(settings);
    if (backend == Backend::Postgres) {
        if (const std::optional<QString> refusal = tls.refusal())
            return *refusal;
        // The program's own names, a word or two of letters.
        m_db.setConnectOptions((QStringLiteral("connect_timeout=10 application_name='%1' ")
                                    .arg(settings.applicationName) +
                                tls.connectOptions())
                                   .trimmed());
    }
    if (!m_db.open())
        return tls.explained(driverWords(m_db.lastError()));
    if (backend == Backend::Sqlite) {
        // SQLite opens any file lazily; reading its catalogue tells a database from a
        // damaged or foreign file before anything is written to it.
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return driverWords(probe.lastError());
    }
    return {};
}
