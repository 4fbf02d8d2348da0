#include "store/ConnectionSettings.h"

#include "platform/UserSecret.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");

ConnectionSettings& processSettings()
{
    static ConnectionSettings settings;
    return settings;
}

} // namespace

Backend ConnectionSettings::backend() const
{
    const QString d = resolved().driver;
    if (d == kSqliteDriver)
        return Backend::Sqlite;
    if (d == QLatin1String("QPSQL"))
        return Backend::Postgres;
    return Backend::Other;
}

ConnectionSettings::ServerAddress ConnectionSettings::serverAddress() const
{
    QString host = server;
    QString port; // empty, or a colon and what should be the port
    if (server.startsWith(u'[') && server.contains(u']')) {
        const qsizetype close = server.indexOf(u']');
        host = server.mid(1, close - 1);
        port = server.mid(close + 1);
    } else if (server.count(u':') == 1) { // with more colons it is a bare IPv6 address
        const qsizetype colon = server.indexOf(u':');
        host = server.left(colon);
        port = server.mid(colon);
    }
    if (port.isEmpty())
        return {host, std::nullopt};
    bool isPort = false;
    const int number = port.startsWith(u':') ? port.mid(1).toInt(&isPort) : 0;
    if (!isPort) // no port after all: the address is taken as it was typed
        return {server, std::nullopt};
    return {host, number};
}

ConnectionSettings ConnectionSettings::resolved() const
{
    ConnectionSettings r = *this;
    if (r.driver.isEmpty())
        r.driver = kSqliteDriver;
    if (r.driver == kSqliteDriver && r.catalog.isEmpty())
        r.catalog = defaultDatabaseFile();
    return r;
}

QString ConnectionSettings::defaultDatabaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("quorvane.db"));
}

ConnectionSettings ConnectionSettings::load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Database"));
    ConnectionSettings s;
    s.driver = settings.value(QStringLiteral("Driver")).toString();
    s.server = settings.value(QStringLiteral("Server")).toString();
    s.catalog = settings.value(QStringLiteral("Catalog")).toString();
    s.loginName = settings.value(QStringLiteral("LoginName")).toString();
    const QString protectedPassword = settings.value(QStringLiteral("Password")).toString();
    if (!protectedPassword.isEmpty())
        s.password = UserSecret().unprotect(protectedPassword);
    settings.endGroup();
    return s;
}

bool ConnectionSettings::save(QSettings& settings) const
{
    QString protectedPassword;
    if (!password.isEmpty()) {
        const std::optional<QString> p = UserSecret().protect(password);
        if (!p)
            return false;
        protectedPassword = *p;
    }
    settings.beginGroup(QStringLiteral("Database"));
    settings.setValue(QStringLiteral("Driver"), driver);
    settings.setValue(QStringLiteral("Server"), server);
    settings.setValue(QStringLiteral("Catalog"), catalog);
    settings.setValue(QStringLiteral("LoginName"), loginName);
    settings.setValue(QStringLiteral("Password"), protectedPassword);
    settings.endGroup();
    settings.sync();
    return settings.status() == QSettings::NoError;
}

const ConnectionSettings& ConnectionSettings::current()
{
    return processSettings();
}

void ConnectionSettings::setCurrent(const ConnectionSettings& settings)
{
    processSettings() = settings;
}
