/*
 * Turns parsed command-line options into connection settings and tells whether their driver can be
 * used. A program gives its parser the options from all(), and after parsing can ask mistakeIn()
 * before settings(), which does not check the address itself. The input stream is read in
 * settings() alone, and only when the password flag is set.
 */
#include "store/ConnectionOptions.h"

#include <QCommandLineParser>
#include <QSqlDatabase>
#include <QTextStream>

ConnectionOptions::ConnectionOptions()
    : m_driver(QStringLiteral("driver"), QStringLiteral("Qt SQL driver: QSQLITE or QPSQL."), QStringLiteral("driver"))
    , m_server(QStringLiteral("server"), QStringLiteral("Server address: host, host:port or [IPv6 address]:port."),
               QStringLiteral("address"))
    , m_catalog(QStringLiteral("catalog"), QStringLiteral("Database name, or the file of an embedded database."),
                QStringLiteral("name"))
    , m_login(QStringLiteral("login"), QStringLiteral("Login name."), QStringLiteral("name"))
    , m_passwordStdin(QStringLiteral("password-stdin"),
                      QStringLiteral("Read the login's password from the first line of standard input."))
{
}

QList<QCommandLineOption> ConnectionOptions::all() const
{
    return {m_driver, m_server, m_catalog, m_login, m_passwordStdin};
}

bool ConnectionOptions::readsPassword(const QCommandLineParser& parser) const
{
    return parser.isSet(m_passwordStdin);
}

std::optional<QString> ConnectionOptions::mistakeIn(const QCommandLineParser& parser) const
{
    if (!parser.isSet(m_server))
        return std::nullopt;
    // Only the server is filled in, since the address check looks at no other field.
    ConnectionSettings s;
    s.server = parser.value(m_server);
    // Left out, the server is the driver's default; given empty, it is a slip.
    if (s.server.isEmpty())
        return QStringLiteral("服务器地址为空");
    return s.serverAddressMistake();
}

ConnectionSettings ConnectionOptions::settings(const QCommandLineParser& parser, QTextStream& in) const
{
    ConnectionSettings s;
    // An option left out gives an empty value; resolved() later fills in the driver and, for
    // SQLite, the catalog.
    s.driver = parser.value(m_driver);
    s.server = parser.value(m_server);
    s.catalog = parser.value(m_catalog);
    s.loginName = parser.value(m_login);
    // Takes one line off the stream, without its line end; at the end of input the password stays
    // empty.
    if (readsPassword(parser))
        s.password = in.readLine();
    return s;
}

QString driverPackage(const QString& driver)
{
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("libqt6sql6-sqlite");
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("libqt6sql6-psql");
    // unusableDriverText() refuses other drivers before it asks for a package, so its message
    // never shows this empty name.
    return QString();
}

std::optional<QString> unusableDriverText(const ConnectionSettings& settings)
{
    // Resolved first, so that an empty driver is checked as QSQLITE.
    const QString driver = settings.resolved().driver;
    // The schema, the statements and the error codes the store relies on are those of
    // SQLite and PostgreSQL; SQL Server through ODBC would fail somewhere along the road.
    if (settings.backend() == Backend::Other) {
        return QStringLiteral("不支持数据库驱动 %1:请使用 QSQLITE(本机数据库)或 QPSQL(PostgreSQL 服务器),"
                              "SQL Server 不受支持")
            .arg(driver);
    }
    if (QSqlDatabase::isDriverAvailable(driver))
        return std::nullopt;
    return QStringLiteral("缺少数据库驱动 %1,请安装软件包 %2").arg(driver, driverPackage(driver));
}
