#include "store/OpenedDatabase.h"

#include "store/DatabaseConnection.h"
#include "store/PostgresRows.h"
#include "store/SqliteFiles.h"
#include "store/ServerHost.h"
#include "store/TlsRequirement.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <libpq-fe.h>

namespace {

QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("quorvane-%1").arg(++counter);
}

// libpq's words for a server that is a standby, also as its Chinese catalogue gives them.
bool refusedAsStandby(const QString& words)
{
    for (const char* marker : {"read-only", "hot standby", "只读", "备用"}) {
        if (words.contains(QString::fromUtf8(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Whether a failure may be the moment while a standby takes over: not a refused login, a
// database or role that does not exist, or a certificate, which no waiting mends.
bool mayBeSwitching(const QString& words)
{
    for (const char* marker : {"password", "authentication", "does not exist", "pg_hba.conf", "certificate",
                               "口令", "密码", "认证", "不存在", "证书"}) {
        if (words.contains(QString::fromUtf8(marker), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString readOnlyExplained(const QString& words, const ConnectionSettings& settings)
{
    if (!refusedAsStandby(words))
        return words;
    return QStringLiteral("服务器 %1 是备用服务器,只能读取,不接受修改。请连接主服务器(--server 可列出主服务器与备用服务器,"
                          "以逗号分隔,程序总是连接当时的主服务器)。\r\n%2")
        .arg(settings.server, words);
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
    QString portOption;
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
        ConnectionSettings ordered = settings;
        ordered.server = ServerHost::lastReachedFirst(settings);
        m_db.setHostName(ordered.hostList());
        m_db.setUserName(settings.loginName);
        m_db.setPassword(settings.password);
        portOption = ordered.portList();
    }
    const TlsRequirement tls(settings);
    if (backend == Backend::Postgres) {
        if (const std::optional<QString> refusal = tls.refusal())
            return *refusal;
        // The program's own names, a word or two of letters. Only the primary takes writes:
        // of several hosts the one that is primary now is taken, a standby alone is refused.
        QString options = QStringLiteral("connect_timeout=10 application_name='%1' target_session_attrs=read-write ")
                              .arg(settings.applicationName);
        // A port for each host, empty where the driver's default is meant: digits and commas.
        if (!portOption.isEmpty())
            options += QStringLiteral("port='%1' ").arg(portOption);
        m_db.setConnectOptions((options + tls.connectOptions()).trimmed());
    }
    // A standby takes a few seconds to take over from a primary that died: a server on
    // several hosts is tried again meanwhile.
    const QDeadlineTimer patience(settings.serverAddresses().size() > 1 ? settings.switchPatience
                                                                         : std::chrono::milliseconds(0));
    while (!m_db.open()) {
        if (patience.hasExpired() || !mayBeSwitching(driverWords(m_db.lastError()))) {
            const QString words = tls.explained(driverWords(m_db.lastError()));
            return backend == Backend::Postgres ? readOnlyExplained(words, settings) : words;
        }
        QThread::msleep(250);
    }
    if (backend == Backend::Sqlite) {
        // SQLite opens any file lazily; reading its catalogue tells a database from a
        // damaged or foreign file before anything is written to it.
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return driverWords(probe.lastError());
    } else if (PGconn* handle = postgresHandle(m_db)) {
        ServerHost::reached(settings, QString::fromUtf8(PQhost(handle)) + u':' + QString::fromUtf8(PQport(handle)));
    }
    return {};
}
