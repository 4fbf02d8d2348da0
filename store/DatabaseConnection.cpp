/*
 * Gives a piece of work its database connection and passes most calls on to a shared
 * OpenedDatabase. The constructor settles which connection that is and reports a failed opening;
 * after that, reportFailure() stays silent whenever an opening error is recorded.
 */
#include "store/DatabaseConnection.h"

#include "platform/Prompter.h"
#include "store/KeptConnection.h"
#include "store/OpenedDatabase.h"

#include <QSqlError>

QString driverWords(const QSqlError& error)
{
    // The database's text is preferred; the driver's is used when the database gave none.
    QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

DatabaseConnection::DatabaseConnection(const ConnectionSettings& settings)
    : m_settings(settings)
    , m_backend(settings.backend())
    , m_opened(KeptConnection::lend(settings))
{
    // lend() may give nothing, in which case a connection is opened for this object alone.
    if (!m_opened)
        m_opened = std::make_shared<OpenedDatabase>(settings);
    // A lent connection is checked as well, so its recorded opening error is shown here too.
    if (!m_opened->openError().isEmpty())
        prompt(failureText(m_opened->openError()));
}

DatabaseConnection::~DatabaseConnection() = default;

bool DatabaseConnection::isOpen() const
{
    return m_opened->isOpen();
}

QSqlDatabase& DatabaseConnection::database()
{
    return m_opened->database();
}

const QString& DatabaseConnection::connectionName() const
{
    return m_opened->name();
}

const QString& DatabaseConnection::openError() const
{
    return m_opened->openError();
}

void DatabaseConnection::reportFailure(const QString& text) const
{
    if (m_opened->openError().isEmpty())
        prompt(text);
}

void DatabaseConnection::refuse(const QString& why)
{
    m_opened->refuse(why);
}

QString DatabaseConnection::failureText(const QString& error)
{
    return QStringLiteral("连接数据库失败!\r\n错误信息:%1").arg(error);
}
