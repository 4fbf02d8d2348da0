#include "app/DatabaseSetup.h"

#include "store/CShuJuKu.h"
#include "store/SchemaCheck.h"

#include <QCommandLineParser>
#include <QSettings>
#include <QSqlDatabase>
#include <QTextStream>

namespace DatabaseSetup {

QString settingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Quorvane"))
        .fileName();
}

QString driverPackage(const QString& driver)
{
    if (driver == QLatin1String("QSQLITE"))
        return QStringLiteral("libqt6sql6-sqlite");
    if (driver == QLatin1String("QPSQL"))
        return QStringLiteral("libqt6sql6-psql");
    return QString();
}

std::optional<QString> unusableDriverText(const ConnectionSettings& settings)
{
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

bool prepareDatabase(const QString& programVersion)
{
    CShuJuKu db;
    // The connection failure has been shown; the login reports it again and stays, so the
    // operator can retry once the server is back.
    if (!db.IsOpen()) {
        SchemaCheck::deferToNextConnection(programVersion);
        return true;
    }
    return SchemaCheck::run(db.connection(), programVersion);
}

int configureFromCommandLine(const QStringList& arguments, QTextStream& in, QTextStream& out, QSettings& settings)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stores the database connection that Quorvane uses."));
    parser.addHelpOption();
    const QCommandLineOption configure(QStringLiteral("configure-database"),
                                       QStringLiteral("Store connection settings."));
    const QCommandLineOption driver(QStringLiteral("driver"), QStringLiteral("Qt SQL driver: QSQLITE or QPSQL."),
                                    QStringLiteral("driver"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server address: host, host:port or [IPv6 address]:port."),
                                    QStringLiteral("address"));
    const QCommandLineOption catalog(QStringLiteral("catalog"),
                                     QStringLiteral("Database name, or the file of an embedded database."),
                                     QStringLiteral("name"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("Login name."), QStringLiteral("name"));
    const QCommandLineOption password(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the login's password from the first line of standard input."));
    parser.addOptions({configure, driver, server, catalog, login, password});
    if (!parser.parse(arguments)) {
        out << parser.errorText() << '\n';
        return 2;
    }

    ConnectionSettings s;
    s.driver = parser.value(driver);
    s.server = parser.value(server);
    s.catalog = parser.value(catalog);
    s.loginName = parser.value(login);
    if (parser.isSet(password))
        s.password = in.readLine();
    if (const std::optional<QString> unusable = unusableDriverText(s)) {
        out << *unusable << '\n';
        return 1;
    }
    if (!s.save(settings)) {
        out << "Could not write " << settings.fileName() << '\n';
        return 1;
    }
    out << "Connection settings stored in " << settings.fileName() << '\n';
    return 0;
}

} // namespace DatabaseSetup
