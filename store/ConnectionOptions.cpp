/*
 * Turns the parsed command line into ConnectionSettings and finds the mistakes it can hold. The
 * options from all() must be known to the parser before parsing; mistakeIn() then checks the
 * values, and settings() collects them without reporting any error, so it belongs after a clean
 * answer from mistakeIn(). The driver is judged apart, by unusableDriverText(), from finished
 * settings.
 */
#include "store/ConnectionOptions.h"

#include "platform/PasswordFile.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTextStream>

ConnectionOptions::ConnectionOptions()
    : m_driver(QStringLiteral("driver"), QStringLiteral("Qt SQL driver: QSQLITE or QPSQL."), QStringLiteral("driver"))
    , m_server(QStringLiteral("server"), QStringLiteral("Server address: host, host:port or [IPv6 address]:port; for a primary and\n"
                                              "its standby both, comma-separated (the client works with the primary)."),
               QStringLiteral("address"))
    , m_catalog(QStringLiteral("catalog"), QStringLiteral("Database name, or the file of an embedded database."),
                QStringLiteral("name"))
    , m_login(QStringLiteral("login"), QStringLiteral("Login name."), QStringLiteral("name"))
    , m_caFile(QStringLiteral("ca-file"),
               QStringLiteral("The CA certificate (PEM) that signed the PostgreSQL server's certificate. A server\n"
                              "beyond this machine is reached only by TLS with its certificate verified against it."),
               QStringLiteral("file"))
    , m_passwordStdin(QStringLiteral("password-stdin"),
                      QStringLiteral("Read the login's password from the first line of standard input."))
    , m_passwordFile(QStringLiteral("password-file"),
                     QStringLiteral("Read the login's password from the first line of a file only its owner may\n"
                                    "read (mode 0600)."),
                     QStringLiteral("file"))
{
}

QList<QCommandLineOption> ConnectionOptions::all() const
{
    return {m_driver, m_server, m_catalog, m_login, m_caFile, m_passwordStdin, m_passwordFile};
}

bool ConnectionOptions::readsPassword(const QCommandLineParser& parser) const
{
    return parser.isSet(m_passwordStdin);
}

std::optional<QString> ConnectionOptions::mistakeIn(const QCommandLineParser& parser) const
{
    // With both given, settings() would take standard input and silently ignore the file.
    if (parser.isSet(m_passwordStdin) && parser.isSet(m_passwordFile))
        return QStringLiteral("--password-stdin 与 --password-file 只能选一个");
    // The file is read here just for its problem; settings() reads it again for the password.
    if (parser.isSet(m_passwordFile)) {
        const QString problem = PasswordFile::read(parser.value(m_passwordFile)).problem;
        if (!problem.isEmpty())
            return problem;
    }
    if (parser.isSet(m_caFile)) {
        const QFileInfo ca(parser.value(m_caFile));
        if (!ca.isFile() || !ca.isReadable())
            return QStringLiteral("无法读取 CA 文件 %1").arg(parser.value(m_caFile));
    }
    if (!parser.isSet(m_server))
        return std::nullopt;
    // The server alone is filled in, as the address check looks at no other field. For example,
    // "db:70000" is refused because its port lies above 65535.
    ConnectionSettings s;
    s.server = parser.value(m_server);
    // Left out, the server is the driver's default; given empty, it is a slip.
    if (s.server.isEmpty())
        return QStringLiteral("服务器地址为空");
    return s.serverAddressMistake();
}

// With --password-stdin this takes one line from in, so a second call on the same stream would get
// the line after the password.
ConnectionSettings ConnectionOptions::settings(const QCommandLineParser& parser, QTextStream& in) const
{
    ConnectionSettings s;
    // No option has a default value, so one left out gives an empty string here; resolved() later
    // fills in the driver and the SQLite file.
    s.driver = parser.value(m_driver);
    s.server = parser.value(m_server);
    s.catalog = parser.value(m_catalog);
    s.loginName = parser.value(m_login);
    // Every later start reads it from whatever folder it starts in.
    if (parser.isSet(m_caFile))
        s.caFile = QFileInfo(parser.value(m_caFile)).absoluteFilePath();
    // readLine() drops the line ending, and input that has already ended gives an empty password.
    if (readsPassword(parser))
        s.password = in.readLine();
    else if (parser.isSet(m_passwordFile))
        s.password = PasswordFile::read(parser.value(m_passwordFile)).password;
    return s;
}

QString driverPackage(const QString& driver)
{
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("libqt6sql6-sqlite");
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("libqt6sql6-psql");
    // unusableDriverText() has turned other drivers away before it asks, so its message has a
    // package to name.
    return QString();
}

std::optional<QString> unusableDriverText(const ConnectionSettings& settings)
{
    // An empty driver resolves to QSQLITE, so the check and the messages below work with the name
    // that will really be used.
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
