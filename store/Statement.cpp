#include "store/Statement.h"

#include "store/SqlPlaceholders.h"

#include <QSqlError>

namespace {

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// SQLite's Qt driver binds a text as UTF-16, and SQLite takes a leading U+FEFF or U+FFFE of
// UTF-16 text for a byte order mark: it drops the one and reads the rest of the text
// byte-swapped after the other. So on SQLite a text is bound as its UTF-8 bytes instead, and
// its placeholder reads them as the text they are.
QString withTextPlaceholders(const QString& sql, const QVariantList& values)
{
    return rewritePlaceholders(sql, [&](qsizetype position) {
        return isText(values.value(position)) ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
    });
}

QVariantList withUtf8Texts(QVariantList values)
{
    for (QVariant& value : values) {
        if (!isText(value))
            continue;
        const QString text = value.toString();
        // A null text stays SQL NULL; an empty one must stay an empty, non-null value.
        value = text.isNull() ? QVariant(QByteArray()) : QVariant(text.isEmpty() ? QByteArray("") : text.toUtf8());
    }
    return values;
}

} // namespace

Statement::Statement(DatabaseConnection& connection, QString sql, QVariantList values)
    : m_connection(connection)
    , m_query(connection.database())
    , m_sql(std::move(sql))
    , m_values(std::move(values))
{
    m_query.setForwardOnly(true);
    if (connection.backend() == Backend::Sqlite) {
        m_sql = withTextPlaceholders(m_sql, m_values);
        m_values = withUtf8Texts(std::move(m_values));
    }
}

bool Statement::exec()
{
    if (!m_connection.isOpen())
        return false;
    // A server prepares a statement, runs it and forgets it in a round trip each; without
    // values there is nothing to bind, and one trip does.
    if (m_values.isEmpty())
        return m_query.exec(m_sql);
    if (!m_query.prepare(m_sql))
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_query.bindValue(int(i), m_values[i]);
    return m_query.exec();
}

QString Statement::description() const
{
    // A server that ends the session says so first (a restart, an administrator's
    // command); libpq may find the connection gone only at the next statement.
    const QString code = m_query.lastError().nativeErrorCode();
    const bool sessionEnded = code.startsWith(QLatin1String("57P")) || code.startsWith(QLatin1String("08"));
    if (m_connection.isOpen() && !sessionEnded)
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
