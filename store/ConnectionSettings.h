#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class QSettings;

enum class Backend { Sqlite, Postgres, Other };

// Where the database is: a Qt SQL driver, a server address ("host" or "host:port", or a
// comma-separated list of them: a primary and its standbys, whichever is primary now), a
// catalog (database name, or the file of an embedded database), a login name and its
// password, and the CA certificate the server's certificate must come from. With nothing
// configured the embedded SQLite file quorvane.db in the user's data folder is used.
struct ConnectionSettings {
    QString driver;
    QString server;
    QString catalog;
    QString loginName;
    QString password;
    QString caFile;
    // What the server lists the connection as (pg_stat_activity's application_name): the
    // listener for other clients' changes names itself apart. Never stored.
    QString applicationName = QStringLiteral("quorvane");
    // How long a connection to a server of several hosts keeps trying while none of them
    // takes writes: a standby takes a few seconds to take over from a primary that died.
    // Never stored.
    std::chrono::milliseconds switchPatience{30000};

    Backend backend() const;
    bool operator==(const ConnectionSettings&) const = default;

    struct ServerAddress {
        QString host;
        std::optional<int> port;
    };
    // Each address of the server as host and port: "host", "host:port", an IPv6 address in
    // brackets with or without ":port" ("[::1]:5432"), or a bare IPv6 address ("::1"),
    // several separated by commas. Nothing configured is the driver's default host.
    QList<ServerAddress> serverAddresses() const;
    // The first of them: the one server when only one is named.
    ServerAddress serverAddress() const;
    // The addresses as libpq lists them: hosts and ports each separated by commas, a port
    // left empty where an address names none; no ports at all when none names one.
    QString hostList() const;
    QString portList() const;
    // Why an address cannot be read as one of those forms; nothing when every one can.
    std::optional<QString> serverAddressMistake() const;
    // The settings with the embedded defaults filled in where nothing is configured.
    ConnectionSettings resolved() const;

    // The password is kept protected for the current user, never in clear text.
    static ConnectionSettings load(QSettings& settings);
    bool save(QSettings& settings) const;

    static QString defaultDatabaseFile();

    // The settings every connection of this process uses; set once at start-up before
    // any other thread runs, read-only afterwards.
    static const ConnectionSettings& current();
    static void setCurrent(const ConnectionSettings& settings);
};
