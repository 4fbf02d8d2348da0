/*
 * Passes one fixed request between two copies of the program over a local socket. The sender
 * connects, writes it and disconnects; the listener checks each peer's user, then compares what it
 * sends. An accepted peer ends in hangUp on a match, on a mismatch or when its time runs out.
 */
#include "platform/ShowRequests.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kRequest = QByteArrayLiteral("show\n");
constexpr int kWaitMs = 2000;

// The socket's folder is the owner's own, but a peer is checked all the same: the request
// brings a window forward on the owner's desktop.
bool sameUser(const QLocalSocket& peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::geteuid();
}

void hangUp(QLocalSocket* peer)
{
    peer->abort();
    // Deletion is deferred because this runs inside the peer's own readyRead handler. It also
    // drops the peer's pending timer, which has the peer as its context.
    peer->deleteLater();
}

} // namespace

ShowRequests::ShowRequests(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection())
            take(peer);
    });
}

bool ShowRequests::listen(const QString& path)
{
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void ShowRequests::take(QLocalSocket* peer)
{
    if (!sameUser(*peer)) {
        hangUp(peer);
        return;
    }
    // A peer that says nothing is not kept waiting on.
    QTimer::singleShot(kWaitMs, peer, [peer] { hangUp(peer); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        // Peeking keeps the bytes buffered, so a request arriving in pieces is compared from its
        // start: "sh" waits for more, "shx" is refused. The extra byte exposes anything sent after
        // the request.
        const QByteArray received = peer->peek(kRequest.size() + 1);
        if (received == kRequest) {
            hangUp(peer);
            emit showRequested();
        } else if (!kRequest.startsWith(received)) {
            hangUp(peer);
        }
    });
}

bool ShowRequests::send(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kWaitMs))
        return false;
    socket.disconnectFromServer();
    return true;
}
