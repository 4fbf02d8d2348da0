#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// How a refused second start reaches the running copy: through a local socket beside the
// guard's lock it asks for the window to come to the front. The socket lives in the user's
// own runtime folder and is open to its owner only; a peer of another user, or one that
// sends anything but the one request, is hung up on.
class ShowRequests final : public QObject {
    Q_OBJECT
public:
    explicit ShowRequests(QObject* parent = nullptr);

    // Answers requests at path from now on; a socket that a crashed copy left there is
    // replaced, which is safe while this process holds the guard. False when it cannot.
    bool listen(const QString& path);

    // Asks the copy answering at path to show itself; true once the request is delivered.
    static bool send(const QString& path);

signals:
    void showRequested();

private:
    void take(QLocalSocket* peer);

    QLocalServer* m_server;
};
