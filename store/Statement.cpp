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
    if (!m_connection.isOpen())
        return QStringLiteral("数据库没有连接:%1").arg(m_connection.openError());
    const QSqlError error = m_query.lastError();
    return error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
}
