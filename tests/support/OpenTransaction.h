#pragma once

#include "store/ConnectionSettings.h"

#include <QSqlDatabase>
#include <QString>

// A connection of the test's own under a login's settings, outside the store, as another
// client or an intruder holds one: it opens a transaction and keeps it open, with what
// its statements took, until the object goes, which rolls it back.
class OpenTransaction {
public:
    explicit OpenTransaction(const ConnectionSettings& login);
    ~OpenTransaction();
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;

    // Why the connection did not open or its transaction did not begin; empty when both did.
    const QString& error() const { return m_error; }
    QSqlDatabase& database() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};
