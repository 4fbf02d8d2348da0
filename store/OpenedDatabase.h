#pragma once

#include "store/ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>

// One connection to the database under a connection name of its own, opened when it is
// made and closed when it goes; usable only on the thread that made it.
class OpenedDatabase {
public:
    explicit OpenedDatabase(const ConnectionSettings& settings);
    ~OpenedDatabase();
    OpenedDatabase(const OpenedDatabase&) = delete;
    OpenedDatabase& operator=(const OpenedDatabase&) = delete;

    QSqlDatabase& database() { return m_db; }
    const ConnectionSettings& settings() const { return m_settings; }
    const QString& name() const { return m_name; }
    // Why the connection did not open; empty when it did.
    const QString& openError() const { return m_openError; }
    // Open, and not known to have lost the server.
    bool isOpen() const;
    // Open, not known to be lost, and outside any transaction: fit for the next operation.
    bool fitForReuse();
    // Closes it as one that did not open, for the reason given.
    void refuse(const QString& why);

private:
    // The reason the connection could not be opened, empty when it is open.
    QString open(const ConnectionSettings& settings);

    QString m_name;
    ConnectionSettings m_settings;
    QSqlDatabase m_db;
    QString m_openError;
};
