/*
 * Opens one named Qt SQL connection in the constructor and takes it out of Qt's registry in the
 * destructor. open() returns the reason for a failure instead of showing it; the constructor
 * stores that reason, closes the connection and prompts once, and from then on reportFailure()
 * stays silent. SQLite and server backends differ only in how open() sets the connection up and
 * probes it.
 */
#include "store/DatabaseConnection.h"

#include "platform/Prompter.h"
#include "store/SqliteFiles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

namespace {

// Qt keeps connections in one registry for the whole process, and adding a name twice replaces the
// earlier connection. The atomic counter gives quorvane-1, quorvane-2 and so on, whichever thread
// asks.
QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("quorvane-%1").arg(++counter);
}

} // namespace

QString driverWords(const QSqlError& error)
{
    QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

DatabaseConnection::DatabaseConnection(const ConnectionSettings& settings)
    : m_name(nextConnectionName())
    , m_settings(settings)
    , m_backend(settings.backend())
{
    if (const std::optional<QString> error = open(settings.resolved())) {
        m_openError = *error;
        m_openFailed = true;
        // The probe in open() can fail after the driver has opened the file, so closing here makes
        // isOpen() answer false in that case too.
        m_db.close();
        prompt(failureText(m_openError));
    }
}

DatabaseConnection::~DatabaseConnection()
{
    if (m_db.isOpen())
        m_db.close();
    // Qt expects no QSqlDatabase object to refer to a connection when it is removed, so the member
    // lets go first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void DatabaseConnection::reportFailure(const QString& text) const
{
    if (!m_openFailed)
        prompt(text);
}

QString DatabaseConnection::failureText(const QString& error)
{
    return QStringLiteral("连接数据库失败!\r\n错误信息:%1").arg(error);
}

std::optional<QString> DatabaseConnection::open(const ConnectionSettings& settings)
{
    m_db = QSqlDatabase::addDatabase(settings.driver, m_name);
    m_db.setDatabaseName(settings.catalog);
    if (m_backend == Backend::Sqlite) {
        // Made private before SQLite makes them readable by everyone.
        SqliteFiles::prepare(settings.catalog);
        // Other clients may hold the write lock for a moment; wait rather than fail.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        if (const std::optional<QString> mistake = settings.serverAddressMistake())
            return mistake;
        const ConnectionSettings::ServerAddress address = settings.serverAddress();
        m_db.setHostName(address.host);
        // Without a port in the address, the driver's default stays in force.
        if (address.port)
            m_db.setPort(*address.port);
        m_db.setUserName(settings.loginName);
        m_db.setPassword(settings.password);
        if (m_backend == Backend::Postgres)
            m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!m_db.open())
        return driverWords(m_db.lastError());
    if (m_backend == Backend::Sqlite) {
        // SQLite opens any file lazily; reading its catalogue tells a database from a
        // damaged or foreign file before anything is written to it.
        QSqlQuery probe(m_db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return driverWords(probe.lastError());
    }
    return std::nullopt;
}
