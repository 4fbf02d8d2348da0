#include "store/Statement.h"

#include <QSqlError>

Statement::Statement(DatabaseConnection& connection, QString sql, QVariantList values)
    : m_connection(connection)
    , m_query(connection.database())
    , m_sql(std::move(sql))
    , m_values(std::move(values))
{
    m_query.setForwardOnly(true);
}

bool Statement::exec()
{
    if (!m_connection.isOpen())
        return false;
    if (!m_query.prepare(m_sql))
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_query.bindValue(int(i), m_values[i]);
    return m_query.exec();
}

QString Statement::description() const
{
    if (m_connection.isOpen())
        return driverWords(m_query.lastError());
    // A connection lost after it opened (a server restart, say) leaves no open error; the
    // statement that found the loss, or the driver, may say more, and else we do.
    QString reason = m_connection.openError();
    if (reason.isEmpty())
        reason = driverWords(m_query.lastError());
    if (reason.isEmpty())
        reason = driverWords(m_connection.database().lastError());
    if (reason.isEmpty())
        reason = QStringLiteral("与数据库的连接已断开");
    return QStringLiteral("数据库没有连接:%1").arg(reason);
}

void Statement::reportFailure() const
{
    m_connection.reportFailure(description());
}
