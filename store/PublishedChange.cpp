#include "store/PublishedChange.h"

#include "store/CShuJuKu.h"
#include "store/ChangeLog.h"
#include "store/PeerChange.h"
#include "store/Statement.h"

#include <QSqlError>

PublishedChange::PublishedChange(DatabaseConnection& connection)
    : m_connection(connection)
    , m_publishes(connection.backend() == Backend::Postgres)
{
    if (m_connection.isOpen())
        m_open = begin();
}

PublishedChange::~PublishedChange()
{
    if (m_open)
        m_connection.database().rollback();
}

bool PublishedChange::begin()
{
    QSqlDatabase& db = m_connection.database();
    if (!m_publishes) {
        Statement immediate(m_connection, QStringLiteral("BEGIN IMMEDIATE"), {});
        return immediate.exec() || fail(immediate.description());
    }
    if (!db.transaction())
        return fail(db.lastError().text());
    const Lock account = accountLock();
    Statement lock(m_connection, account.sql, account.values);
    if (lock.exec())
        return true;
    fail(lock.description());
    db.rollback();
    return false;
}

PublishedChange::Lock PublishedChange::accountLock()
{
    // A row of the account's own, made on its first change: row-level security keeps every
    // other account's login, and the lobby, off it, where a key of the server's locks
    // anyone could take.
    return {QStringLiteral("INSERT INTO AccountLock (SortId) VALUES (?) "
                           "ON CONFLICT (SortId) DO UPDATE SET SortId = EXCLUDED.SortId"),
            {g_nSortId}};
}

bool PublishedChange::commit(const std::optional<LogEntry>& entry)
{
    if (!m_open)
        return m_description.isEmpty() ? fail(m_connection.database().lastError().text()) : false;
    if (QString failure; entry && !ChangeLog::append(m_connection, *entry, &failure))
        return fail(failure);
    if (!m_connection.database().commit())
        return fail(m_connection.database().lastError().text());
    m_open = false;
    // The other clients read the change from the log at their next check if this fails.
    if (m_publishes && entry) {
        Statement wakeUp(m_connection, PeerChange::kWakeUp, {g_nSortId});
        if (!wakeUp.exec())
            qWarning("Quorvane: could not wake the account's other clients: %s", qPrintable(wakeUp.description()));
    }
    return true;
}

bool PublishedChange::fail(const QString& description)
{
    m_description = description;
    return false;
}
