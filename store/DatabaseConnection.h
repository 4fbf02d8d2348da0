#pragma once

#include "store/ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlError;

class OpenedDatabase;

// The connection one piece of work uses, usable only on the thread that made it: its own,
// or the one its thread keeps (KeptConnection). Opening reports a failure to the user once;
// a connection that did not open stays usable as an object, and every statement on it
// fails without a further word: one failure, one message.
class DatabaseConnection {
public:
    explicit DatabaseConnection(const ConnectionSettings& settings);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    bool isOpen() const;
    QSqlDatabase& database();
    Backend backend() const { return m_backend; }
    // What the connection was opened with.
    const ConnectionSettings& settings() const { return m_settings; }
    const QString& connectionName() const;
    // Why the connection did not open; empty when it did.
    const QString& openError() const;
    // Shows a failure of work on this connection, unless the connection never opened: the
    // user was told why when it did not.
    void reportFailure(const QString& text) const;
    // Closes the connection for good, for the reason given, as one that did not open: the
    // operator has been told already, and every statement on it fails without a word.
    void refuse(const QString& why);

    static QString failureText(const QString& error);

private:
    ConnectionSettings m_settings;
    Backend m_backend;
    std::shared_ptr<OpenedDatabase> m_opened;
};

// The driver's own words for an error, without the line breaks some drivers end with.
QString driverWords(const QSqlError& error);
