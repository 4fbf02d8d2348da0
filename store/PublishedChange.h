#pragma once

#include "store/DatabaseConnection.h"

#include <QByteArray>
#include <QString>

// Makes a change and its publication to the account's other clients one transaction on
// PostgreSQL: both are committed, or neither. The embedded database has no other clients,
// so there the change runs on its own and nothing is published.
class PublishedChange {
public:
    explicit PublishedChange(DatabaseConnection& connection);
    // Rolls the change back unless it was committed.
    ~PublishedChange();
    PublishedChange(const PublishedChange&) = delete;
    PublishedChange& operator=(const PublishedChange&) = delete;

    // Publishes payload on the logged-in account's channel (nothing for an empty payload)
    // and commits; false, with the database's description, when either fails.
    bool commit(const QByteArray& payload);
    const QString& description() const { return m_description; }

private:
    bool fail(const QString& description);

    DatabaseConnection& m_connection;
    bool m_publishes;
    bool m_open = false;
    QString m_description;
};
