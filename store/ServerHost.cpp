/*
 * Keeps one record for the whole process: the configured host list and the host that last answered
 * from it. reached() fills it after a connection, and lastReachedFirst() reads it to reorder the
 * list for the next one. A single mutex guards the record, so the two may run on different
 * threads.
 */
#include "store/ServerHost.h"

#include <QMutex>
#include <QStringList>

namespace {

struct Reached {
    QMutex mutex;
    QString server; // the configured list the host belongs to
    QString host;
    // Called with the mutex held. QMutex is not recursive, so a function that takes it again
    // through ServerHost would deadlock.
    std::function<void()> switched;
};

Reached& reachedSoFar()
{
    static Reached reached;
    return reached;
}

QString hostAndPort(const ConnectionSettings::ServerAddress& address, const QString& defaultPort)
{
    return address.host + u':' + (address.port ? QString::number(*address.port) : defaultPort);
}

} // namespace

void ServerHost::onSwitch(std::function<void()> switched)
{
    Reached& r = reachedSoFar();
    QMutexLocker lock(&r.mutex);
    r.switched = std::move(switched);
}

QString ServerHost::lastReachedFirst(const ConnectionSettings& settings)
{
    const QStringList parts = settings.server.split(u',');
    if (parts.size() < 2)
        return settings.server;
    QString last;
    {
        Reached& r = reachedSoFar();
        QMutexLocker lock(&r.mutex);
        // A host remembered for another list says nothing about this one, so the order stays as
        // configured.
        if (r.server != settings.server)
            return settings.server;
        last = r.host;
    }
    const QList<ConnectionSettings::ServerAddress> addresses = settings.serverAddresses();
    for (qsizetype i = 0; i < addresses.size() && i < parts.size(); ++i) {
        // With "a,b" and "b:5432" remembered, i is 1 and the result is "b,a".
        if (hostAndPort(addresses[i], QStringLiteral("5432")) == last) {
            QStringList reordered = parts;
            reordered.move(i, 0);
            return reordered.join(u',');
        }
    }
    return settings.server;
}

void ServerHost::reached(const ConnectionSettings& settings, const QString& host)
{
    if (!settings.server.contains(u','))
        return;
    Reached& r = reachedSoFar();
    QMutexLocker lock(&r.mutex);
    // The first host reached for a list is no switch.
    const bool switchedHost = r.server == settings.server && !r.host.isEmpty() && r.host != host;
    r.server = settings.server;
    r.host = host;
    // Under the lock, so that nothing is called once the function has been cleared.
    if (switchedHost && r.switched)
        r.switched();
}
