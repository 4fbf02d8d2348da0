#include "store/PublishedChange.h"

#include "store/CShuJuKu.h"
#include "store/PeerChange.h"
#include "store/Statement.h"

#include <QSqlError>

PublishedChange::PublishedChange(DatabaseConnection& connection)
    : m_connection(connection)
    , m_publishes(connection.backend() == Backend::Postgres)
{
    if (m_publishes && m_connection.isOpen())
        m_open = m_connection.database().transaction();
}

PublishedChange::~PublishedChange()
{
    if (m_open)
        m_connection.database().rollback();
}

bool PublishedChange::commit(const QByteArray& payload)
{
    if (!m_publishes)
        return true;
    if (!m_open)
        return fail(m_connection.database().lastError().text());
    if (!payload.isEmpty()) {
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
