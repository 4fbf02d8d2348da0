#pragma once

#include "store/ConnectionSettings.h"
#include "store/PeerRow.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <functional>

class DatabaseConnection;
typedef struct pg_conn PGconn;

// Follows, on a connection of its own, the changes that the account's other clients make
// on a shared PostgreSQL server. A notice on the account's channel only wakes the listener,
// which then reads the account's change log after the last position it followed and the
// rows the entries name, as the database now holds them, and hands them over on the GUI
// thread in the log's order; the client's own changes, already applied, never are. A check
// at each interval reads the log's newest position, so a notice lost costs at most one
// interval; a lost connection is noticed there and opened again, and the changes made
// meanwhile are read from the log the same way. Only when the log cannot tell (it does not
// reach back, has a gap, or holds too many changes to follow one by one), or a load read
// before the listening began, does the listener say that changes were missed.
class ChangeListener final : public QThread {
public:
    using TakeChange = std::function<void(const PeerRow& change)>;

    ChangeListener(ConnectionSettings settings, qint32 account, QString client, TakeChange takeChange,
                   std::function<void()> changesMissed, std::chrono::milliseconds checkInterval);
    ~ChangeListener() override;

    // Ends the listening and waits for the thread up to the grace period; false when it is
    // still stuck on the server (the caller must then leave it running and never delete it).
    bool stop(std::chrono::milliseconds grace);

    // True while the listener is subscribed and hears every change.
    bool listening() const { return m_listening.load(); }

    // Waits, on any thread, until the listener is subscribed, up to timeout or until it is
    // stopped. A load takes its moment only after this, so that every change committed
    // after that moment is heard. False when it is not subscribed; its next subscription
    // then says that changes were missed, since they may have fallen between the two.
    bool waitUntilListening(std::chrono::milliseconds timeout);

protected:
    void run() override;

private:
    bool stopping();
    // Listens until the connection is lost or the listener is stopped; having listened,
    // first says that changes were missed when missedBefore.
    void listenOnce(bool missedBefore);
    bool waitBeforeRetry();
    enum class Followed {
        Done,
        Missed, // said so; the listener goes on from the log's newest position
        Lost    // the connection went
    };
    // Follows the log's entries after the last position followed.
    Followed follow(DatabaseConnection& connection, PGconn* server);
    // Runs f on the GUI thread unless the listener has been stopped by then.
    void post(std::function<void()> f);

    const ConnectionSettings m_settings;
    const qint32 m_account;
    const QString m_client;
    const TakeChange m_takeChange;
    const std::function<void()> m_changesMissed;
    const std::chrono::milliseconds m_checkInterval;
    std::atomic<bool> m_listening{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
    bool m_missedBeforeListening = false;
    // Of the listener's thread: the log's position up to which every change was followed
    // (-1: not known).
    qint64 m_heardUpTo = -1;
};
