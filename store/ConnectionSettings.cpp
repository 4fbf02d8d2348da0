/*
 * Reads server addresses, fills in defaults, and loads and saves the connection settings, of which
 * one copy serves the whole process. The address methods parse the server text anew on each call
 * through readAddresses(), so addresses, host list, port list and mistake agree as long as server
 * is unchanged. Defaults are added by resolved() to a copy; the stored and configured values stay
 * as they were given.
 */
#include "store/ConnectionSettings.h"

#include "platform/UserSecret.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised. setCurrent() assigns into this same object, so a reference obtained earlier
// from current() shows the new values.
ConnectionSettings& processSettings()
{
    static ConnectionSettings settings;
    return settings;
}

struct AddressReading {
    ConnectionSettings::ServerAddress address;
    QString mistake; // empty when the address was read
};

// An address that cannot be read is kept whole as the host, so that nothing connects to a
// host it does not name.
AddressReading mistaken(const QString& server, const QString& why)
{
    return {{server, std::nullopt}, QStringLiteral("服务器地址“%1”无效:%2").arg(server, why)};
}

bool isPortNumber(const QString& text)
{
    // Only ASCII digits: toInt alone would also take a sign or surrounding blanks.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Five characters at most keep toInt() from overflowing. Leading zeros pass within that
    // length: "00080" is port 80.
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), digit))
        return false;
    const int number = text.toInt();
    return number >= 1 && number <= 65535;
}

// A leading bracket or the number of colons decides the form: "db:5432" has one colon and splits
// into host and port, while "::1" has two and stays whole as the host.
AddressReading readAddress(const QString& server)
{
    QString host = server;
    // Unset means that no port was written. "db:" sets it to an empty string, which isPortNumber()
    // refuses below.
    std::optional<QString> port; // what follows the colon after the host
    if (server.startsWith(u'[')) {
        const qsizetype close = server.indexOf(u']');
        if (close < 0)
            return mistaken(server, QStringLiteral("缺少与“[”配对的“]”"));
        // In "[::1]:5432" the closing bracket is at index 4, so three characters from index 1 give
        // the host "::1", and the rest is ":5432".
        host = server.mid(1, close - 1);
        const QString rest = server.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return mistaken(server, QStringLiteral("“]”之后只能是“:端口”"));
            port = rest.mid(1);
        }
    } else if (server.count(u':') == 1) { // with more colons it is a bare IPv6 address
        const qsizetype colon = server.indexOf(u':');
        host = server.left(colon);
        port = server.mid(colon + 1);
    }
    // A wholly empty server passes, standing for the driver's default host; ":5432" and "[]" are
    // refused.
    if (host.isEmpty() && !server.isEmpty())
        return mistaken(server, QStringLiteral("缺少主机名"));
    if (std::any_of(host.begin(), host.end(), [](QChar c) { return c.isSpace(); }))
        return mistaken(server, QStringLiteral("主机名不能含空白字符"));
    if (port && !isPortNumber(*port))
        return mistaken(server, QStringLiteral("端口须为1到65535之间的整数"));
    return {{host, port ? std::optional(port->toInt()) : std::nullopt}, {}};
}

struct AddressesReading {
    QList<ConnectionSettings::ServerAddress> addresses;
    QString mistake; // empty when every address was read
};

// Commas never occur in a host name or an IPv6 address, so they part the addresses.
AddressesReading readAddresses(const QString& server)
{
    // Splitting an empty text gives one empty part, so an unconfigured server takes the
    // single-address way and yields one address with an empty host.
    const QStringList parts = server.split(u',');
    if (parts.size() == 1) {
        const AddressReading one = readAddress(server);
        return {{one.address}, one.mistake};
    }
    AddressesReading reading;
    for (const QString& part : parts) {
        // An empty part is refused in a list, as in "a,,b", although an empty server on its own is
        // accepted.
        const AddressReading one = part.isEmpty() ? mistaken(server, QStringLiteral("逗号之间缺少服务器地址"))
                                                  : readAddress(part);
        // One unreadable part spoils the list: the addresses read so far are dropped and the whole
        // text becomes the only host. For "a,b:0" that is the host "a,b:0", while the mistake
        // names "b:0".
        if (!one.mistake.isEmpty())
            return {{{server, std::nullopt}}, one.mistake};
        reading.addresses << one.address;
    }
    return reading;
}

} // namespace

Backend ConnectionSettings::backend() const
{
    // Asking the resolved settings makes an empty driver count as SQLite.
    const QString d = resolved().driver;
    if (d == kSqliteDriver)
        return Backend::Sqlite;
    if (d == QLatin1String("QPSQL"))
        return Backend::Postgres;
    return Backend::Other;
}

QList<ConnectionSettings::ServerAddress> ConnectionSettings::serverAddresses() const
{
    return readAddresses(server).addresses;
}

ConnectionSettings::ServerAddress ConnectionSettings::serverAddress() const
{
    // first() needs a list that is not empty; readAddresses() gives at least one address even for
    // an empty or unreadable server.
    return serverAddresses().first();
}

QString ConnectionSettings::hostList() const
{
    QStringList hosts;
    for (const ServerAddress& address : serverAddresses())
        hosts << address.host;
    return hosts.join(u',');
}

QString ConnectionSettings::portList() const
{
    QStringList ports;
    bool anyPort = false;
    for (const ServerAddress& address : serverAddresses()) {
        // The empty entry keeps each port at the position of its host in hostList(): "a:5432,b"
        // gives "5432,".
        ports << (address.port ? QString::number(*address.port) : QString());
        anyPort = anyPort || address.port.has_value();
    }
    // Without this test two hosts that name no port would give "," instead of nothing.
    return anyPort ? ports.join(u',') : QString();
}

std::optional<QString> ConnectionSettings::serverAddressMistake() const
{
    const QString mistake = readAddresses(server).mistake;
    return mistake.isEmpty() ? std::nullopt : std::optional(mistake);
}

ConnectionSettings ConnectionSettings::resolved() const
{
    ConnectionSettings r = *this;
    if (r.driver.isEmpty())
        r.driver = kSqliteDriver;
    // The driver must be filled in first, since this test relies on it. An empty catalog gets a
    // default with SQLite alone; for another driver it stays empty.
    if (r.driver == kSqliteDriver && r.catalog.isEmpty())
        r.catalog = defaultDatabaseFile();
    return r;
}

QString ConnectionSettings::defaultDatabaseFile()
{
    // The folder depends on the application's name as set in Qt, so that must be set before this
    // is called. Only a path is built here; nothing is created.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("quorvane.db"));
}

ConnectionSettings ConnectionSettings::load(QSettings& settings)
{
    // The group must be closed again before returning, or the caller's next keys would land under
    // Database.
    settings.beginGroup(QStringLiteral("Database"));
    ConnectionSettings s;
    s.driver = settings.value(QStringLiteral("Driver")).toString();
    s.server = settings.value(QStringLiteral("Server")).toString();
    s.catalog = settings.value(QStringLiteral("Catalog")).toString();
    s.loginName = settings.value(QStringLiteral("LoginName")).toString();
    s.caFile = settings.value(QStringLiteral("CaFile")).toString();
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
        // Protecting comes before the first setValue(), so a failure here leaves the stored
        // settings as they were.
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
    settings.setValue(QStringLiteral("CaFile"), caFile);
    // An empty password is written too, replacing one stored earlier; load() takes the empty value
    // as no password.
    settings.setValue(QStringLiteral("Password"), protectedPassword);
    settings.endGroup();
    // setValue() reports no failure itself. Writing out now lets status() tell whether the
    // settings reached their storage.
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
