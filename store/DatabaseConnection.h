#pragma once

#include "store/ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlError;

// One open connection to the database, under a connection name of its own, usable only on
// the thread that made it. Opening reports a failure to the user once; a connection that
// did not open stays usable as an object, and every statement on it fails without a
// further word: one failure, one message.
class DatabaseConnection {
public:
    explicit DatabaseConnection(const ConnectionSettings& settings);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase& database() { return m_db; }
    Backend backend() const { return m_backend; }
    // What the connection was opened with.
    const ConnectionSettings& settings() const { return m_settings; }
    const QString& connectionName() const { return m_name; }
    // Why the connection did not open; empty when it did.
    const QString& openError() const { return m_openError; }
    // Shows a failure of work on this connection, unless the connection never opened: the
    // user was told why when it did not.
    void reportFailure(const QString& text) const;

    static QString failureText(const QString& error);

private:
    // The reason the connection could not be opened, nothing when it is open.
    std::optional<QString> open(const ConnectionSettings& settings);

    QString m_name;
    ConnectionSettings m_settings;
    Backend m_backend;
    QSqlDatabase m_db;
    QString m_openError;
    bool m_openFailed = false;
};

// The driver's own words for an error, without the line breaks some drivers end with.
QString driverWords(const QSqlError& error);
