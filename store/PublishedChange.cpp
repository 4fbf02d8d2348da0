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

bool PublishedChange::commit(const QByteArray& payload, const std::optional<LogEntry>& entry)
{
    if (!m_open)
        return m_description.isEmpty() ? fail(m_connection.database().lastError().text()) : false;
    if (QString failure; entry && !ChangeLog::append(m_connection, *entry, &failure))
        return fail(failure);
    if (m_publishes && !payload.isEmpty()) {
        // The payload is a JSON object; the server puts this transaction's id in front of
        // its other members.
        Q_ASSERT(payload.startsWith('{'));
        Statement notify(
            m_connection,
            QStringLiteral("SELECT pg_notify(%1, '{\"xid\":\"' || CAST(txid_current() AS text) || '\",' || ?)")
                .arg(PeerChange::kChannelOfAccount),
            {g_nSortId, QString::fromUtf8(payload.mid(1))});
        if (!notify.exec())
            return fail(notify.description());
    }
    if (!m_connection.database().commit())
        return fail(m_connection.database().lastError().text());
    m_open = false;
    return true;
}

bool PublishedChange::fail(const QString& description)
{
    m_description = description;
    return false;
}
