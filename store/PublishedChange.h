#pragma once

#include "store/DatabaseConnection.h"
#include "store/LogEntry.h"

#include <QString>
#include <QVariantList>
#include <optional>

// Makes one change of the logged-in account a transaction of its own, with its entry in the
// account's change log, and on PostgreSQL wakes the account's other clients once it
// committed.
// The account's changes take turns: SQLite lets one writer in from the transaction's first
// statement, and the PostgreSQL clients of one account wait for the account's lock. So
// what a change reads of the account's rows before it writes still holds when it commits.
class PublishedChange {
public:
    explicit PublishedChange(DatabaseConnection& connection);
    // Rolls the change back unless it was committed.
    ~PublishedChange();
    PublishedChange(const PublishedChange&) = delete;
    PublishedChange& operator=(const PublishedChange&) = delete;

    // Appends entry to the account's change log and commits, then wakes the account's other
    // clients when there was an entry (not on the embedded database, which has no other
    // clients); false, with the database's description, when the transaction never began or
    // any step before the wake-up fails.
    bool commit(const std::optional<LogEntry>& entry);
    const QString& description() const { return m_description; }

    // The statement that makes the logged-in account's changes take turns on a shared
    // server, held until its transaction ends.
    struct Lock {
        QString sql;
        QVariantList values;
    };
    static Lock accountLock();

private:
    bool begin();
    bool fail(const QString& description);

    DatabaseConnection& m_connection;
    bool m_publishes;
    bool m_open = false;
    QString m_description;
};
