/*
 * Keeps a per-thread chain of KeptConnection objects, linked through m_previous, in which the
 * innermost one holds the connection lend hands out.
 */
#include "store/KeptConnection.h"

#include "store/OpenedDatabase.h"

namespace {

thread_local KeptConnection* t_kept = nullptr;

} // namespace

KeptConnection::KeptConnection()
    : m_previous(t_kept)
{
    t_kept = this;
}

KeptConnection::~KeptConnection()
{
    // Makes the enclosing object current again, so objects on one thread must end in reverse
    // order.
    t_kept = m_previous;
}

std::shared_ptr<OpenedDatabase> KeptConnection::lend(const ConnectionSettings& settings)
{
    if (!t_kept || settings.backend() != Backend::Postgres)
        return nullptr;
    std::shared_ptr<OpenedDatabase>& opened = t_kept->m_opened;
    if (!opened || opened->settings() != settings || !opened->fitForReuse())
        opened = std::make_shared<OpenedDatabase>(settings);
    return opened;
}
