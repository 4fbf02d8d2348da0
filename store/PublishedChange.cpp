#include "store/PublishedChange.h"

#include "store/CShuJuKu.h"
#include "store/PeerChange.h"
#include "store/Statement.h"

#include <QSqlError>

namespace {

// The first key of the account locks; the schema's lock is a single key, a space of its own.
constexpr int kAccountLockSpace = 0x51756f72; // "Quor"

} // namespace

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
    return {QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"), {kAccountLockSpace, g_nSortId}};
}

bool PublishedChange::commit(const QByteArray& payload)
{
    if (!m_open)
        return m_description.isEmpty() ? fail(m_connection.database().lastError().text()) : false;
    if (m_publishes && !payload.isEmpty()) {
        // The payload is a JSON object; the server puts this transaction's id in front of
        // its other members.
        Q_ASSERT(payload.startsWith('{'));
        Statement notify(
            m_connection,
            QStringLiteral("SELECT pg_notify(?, '{\"xid\":\"' || CAST(txid_current() AS text) || '\",' || ?)"),
            {PeerChange::channelOf(g_nSortId), QString::fromUtf8(payload.mid(1))});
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
