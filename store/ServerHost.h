#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <functional>

// Which host of a server on several hosts (a primary and its standby) this process last
// reached. A new connection tries that host first, so that a host that died costs no
// wait while the other serves; and the operator hears once that the client now works with
// the other host, after the standby took over.
class ServerHost {
public:
    // Called, on the thread that connected and under a lock (it must only hand the news
    // on), when a connection reached another host than the one before; installed by the
    // program at start, cleared with an empty function.
    static void onSwitch(std::function<void()> switched);
    // The server address of settings with the host last reached put first.
    static QString lastReachedFirst(const ConnectionSettings& settings);
    // Notes that a connection made with settings reached host ("host:port").
    static void reached(const ConnectionSettings& settings, const QString& host);
};
