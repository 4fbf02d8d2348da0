#pragma once

#include "store/ConnectionSettings.h"

#include <memory>

class OpenedDatabase;

// While it lives, every database connection made on its thread to a shared server borrows
// one connection that stays open, instead of opening its own: across the internet a new
// connection costs several round trips and a password exchange. A connection found lost,
// left inside a transaction or made with other settings is replaced by a fresh one at the
// next operation. The embedded database is opened per operation as before: it costs
// nothing, and a restore replaces its file.
class KeptConnection {
public:
    KeptConnection();
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    // The connection for settings: the kept one when it is fit for them, else a new one,
    // which is kept from then on. Nothing when no KeptConnection lives on this thread or
    // the settings are not a shared server's.
    static std::shared_ptr<OpenedDatabase> lend(const ConnectionSettings& settings);

private:
    std::shared_ptr<OpenedDatabase> m_opened;
    KeptConnection* m_previous;
};
