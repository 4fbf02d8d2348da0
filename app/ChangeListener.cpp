#include "app/ChangeListener.h"

#include "app/ThreadJoin.h"
#include "platform/HeldBackTexts.h"
#include "store/ChangeLogTail.h"
#include "store/DatabaseConnection.h"
#include "store/PeerChange.h"
#include "store/PostgresRows.h"

#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTimer>
#include <utility>

namespace {

// The server lists the listener under a name of its own, apart from the window's work.
ConnectionSettings asListener(ConnectionSettings settings)
{
    settings.applicationName = QStringLiteral("quorvane listener");
    return settings;
}

} // namespace

ChangeListener::ChangeListener(ConnectionSettings settings, qint32 account, QString client, TakeChange takeChange,
                               std::function<void()> changesMissed, std::chrono::milliseconds checkInterval)
    : m_settings(asListener(std::move(settings)))
    , m_account(account)
    , m_client(std::move(client))
    , m_takeChange(std::move(takeChange))
    , m_changesMissed(std::move(changesMissed))
    , m_checkInterval(checkInterval)
{
}

ChangeListener::~ChangeListener()
{
    stop(std::chrono::milliseconds::max());
}

bool ChangeListener::stop(std::chrono::milliseconds grace)
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    quit();
    return joinServingEvents(*this, grace);
}

bool ChangeListener::stopping()
{
    QMutexLocker lock(&m_mutex);
    return m_stopping;
}

void ChangeListener::run()
{
    bool missed = false;
    do {
        listenOnce(missed);
        // Whether the connection was lost or never opened, changes went unheard meanwhile.
        missed = true;
    } while (waitBeforeRetry());
}

namespace {

// Drops the notices libpq has taken in on the side, while it read answers; true when there
// were any.
bool drainNotices(PGconn* server)
{
    bool any = false;
    while (PGnotify* notice = PQnotifies(server)) {
        PQfreemem(notice);
        any = true;
    }
    return any;
}

} // namespace

void ChangeListener::listenOnce(bool missedBefore)
{
    // An outage is told to the operator by the announcement reader; the listener only
    // says afterwards that changes were missed.
    HeldBackTexts quiet;
    DatabaseConnection connection(m_settings);
    if (!connection.isOpen())
        return;
    QSqlDriver* driver = connection.database().driver();
    PGconn* server = postgresHandle(connection.database());
    if (!server)
        return;
    QObject receiver; // lives on this thread, so the driver's signal is handled here
    // Where the log stands before the listening begins: whatever comes after it is heard,
    // or read back from the log.
    const bool unknown = m_heardUpTo < 0;
    if (unknown)
        m_heardUpTo = ChangeLogTail::newestPosition(connection, m_account).value_or(-1);
    const std::optional<QString> channel = PeerChange::channelOf(connection, m_account);
    if (m_heardUpTo < 0 || !channel || !driver->subscribeToNotification(*channel))
        return;
    bool loadUnheard = false;
    {
        QMutexLocker lock(&m_mutex);
        m_listening.store(true);
        loadUnheard = std::exchange(m_missedBeforeListening, false);
        m_wake.wakeAll();
    }
    // A load that read before the listening began, or a listener that could not tell where
    // the log stood when it lost its connection, cannot know what it missed.
    if (loadUnheard || (missedBefore && unknown))
        post(m_changesMissed);

    // However many notices come at once, one read of the log follows them all.
    bool followScheduled = false;
    std::function<void()> followSoon = [&] {
        if (std::exchange(followScheduled, true))
            return;
        QTimer::singleShot(0, &receiver, [&] {
            followScheduled = false;
            const Followed followed = follow(connection, server);
            if (followed == Followed::Lost)
                exit();
            // Notices libpq took in during the read may be of changes after it.
            else if (followed == Followed::Done && drainNotices(server))
                followSoon();
        });
    };
    QObject::connect(driver, &QSqlDriver::notification, &receiver,
                     [&](const QString&, QSqlDriver::NotificationSource, const QVariant&) { followSoon(); });
    // What was committed before the subscription and after the position read above.
    followSoon();

    // The driver says nothing when the server goes away, and a notice may be lost: a cheap
    // query at each check finds out both. A stop asked for before the loop runs ends it at
    // once (QThread::exit).
    QTimer checks;
    checks.setInterval(m_checkInterval);
    QObject::connect(&checks, &QTimer::timeout, &receiver, [&] {
        const std::optional<qint64> newest =
            stopping() ? std::nullopt : ChangeLogTail::newestPosition(connection, m_account);
        if (!newest)
            exit();
        else if (*newest != m_heardUpTo)
            followSoon();
    });
    checks.start();
    exec();
    m_listening.store(false);
}

ChangeListener::Followed ChangeListener::follow(DatabaseConnection& connection, PGconn* server)
{
    // What libpq took in before this read is told by it.
    drainNotices(server);
    const ChangeLogTail::Followed followed =
        ChangeLogTail::follow(server, m_account, &m_heardUpTo, m_client, [this](PeerRow&& change) {
            post([this, change = std::move(change)] { m_takeChange(change); });
        });
    if (followed == ChangeLogTail::Followed::Done)
        return Followed::Done;
    if (followed == ChangeLogTail::Followed::Lost)
        return Followed::Lost;
    post(m_changesMissed);
    const std::optional<qint64> newest = ChangeLogTail::newestPosition(connection, m_account);
    if (!newest)
        return Followed::Lost;
    m_heardUpTo = *newest;
    return Followed::Missed;
}

bool ChangeListener::waitUntilListening(std::chrono::milliseconds timeout)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(timeout);
    while (!m_listening.load() && !m_stopping && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    if (m_listening.load())
        return true;
    m_missedBeforeListening = true;
    return false;
}

bool ChangeListener::waitBeforeRetry()
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(m_checkInterval);
    while (!m_stopping && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stopping;
}

void ChangeListener::post(std::function<void()> f)
{
    // This object lives on the GUI thread: what is posted to it runs there, and goes with it.
    QMetaObject::invokeMethod(
        this,
        [this, f = std::move(f)] {
            if (!stopping())
                f();
        },
        Qt::QueuedConnection);
}
