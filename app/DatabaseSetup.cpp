#include "app/DatabaseSetup.h"

#include "store/CShuJuKu.h"
#include "store/SchemaCheck.h"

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

int configure(const ConnectionSettings& s, QTextStream& out, QSettings& settings)
{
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
