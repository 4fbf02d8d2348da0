/*
 * Opens a separate PostgreSQL connection with a transaction begun on it, and rolls that back on
 * destruction.
 */
#include "tests/support/OpenTransaction.h"

#include <QSqlError>
#include <atomic>

OpenTransaction::OpenTransaction(const ConnectionSettings& login)
    : m_name([] {
        // Qt replaces a connection when its name is added again, so each object needs its own.
        static std::atomic<int> counter{0};
        return QStringLiteral("open-transaction-%1").arg(++counter);
    }())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    m_db.setHostName(login.hostList());
    // Of a primary and its standby, the primary.
    m_db.setConnectOptions(QStringLiteral("port='%1' target_session_attrs=read-write").arg(login.portList()));
    m_db.setUserName(login.loginName);
    m_db.setPassword(login.password);
    m_db.setDatabaseName(login.catalog);
    if (!m_db.open() || !m_db.transaction())
        m_error = m_db.lastError().text();
}

OpenTransaction::~OpenTransaction()
{
    if (m_db.isOpen()) {
        m_db.rollback();
        m_db.close();
    }
    // Drops this handle first, since removeDatabase() expects no QSqlDatabase to be using the
    // connection.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
