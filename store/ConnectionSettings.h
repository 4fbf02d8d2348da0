#pragma once

#include <QString>
#include <optional>

class QSettings;

enum class Backend { Sqlite, Postgres, Other };

// Where the database is: a Qt SQL driver, a server address ("host" or "host:port"), a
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

    Backend backend() const;
    bool operator==(const ConnectionSettings&) const = default;

    struct ServerAddress {
        QString host;
        std::optional<int> port;
    };
    // The server address as host and port: "host", "host:port", an IPv6 address in
    // brackets with or without ":port" ("[::1]:5432"), or a bare IPv6 address ("::1").
    // Nothing configured is the driver's default host.
    ServerAddress serverAddress() const;
    // Why the server address cannot be read as one of those forms; nothing when it can.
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
