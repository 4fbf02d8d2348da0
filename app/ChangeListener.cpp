#include "app/ChangeListener.h"

#include "app/ThreadJoin.h"
#include "platform/HeldBackTexts.h"
#include "store/ChangeLogTail.h"
#include "store/DatabaseConnection.h"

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
    bool missed = m_heardUpTo >= 0;
    do {
        listenOnce(missed);
        // Whether the connection was lost or never opened, changes went unheard meanwhile.
        missed = true;
    } while (waitBeforeRetry());
}

void ChangeListener::listenOnce(bool missedBefore)
{
    // An outage is told to the operator by the announcement reader; the listener only
    // says afterwards that changes were missed.
    HeldBackTexts quiet;
    DatabaseConnection connection(m_settings);
    if (!connection.isOpen())
        return;
    QSqlDriver* driver = connection.database().driver();
    QObject receiver; // lives on this thread, so the driver's signal is handled here
    QObject::connect(driver, &QSqlDriver::notification, &receiver,
                     [this, &connection](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
                         receive(payload.toString().toUtf8(), connection);
                     });
    // Where the log stands before the listening begins: whatever comes after it is heard,
    // or read back from the log.
    if (m_heardUpTo < 0)
        m_heardUpTo = ChangeLogTail::newestPosition(connection, m_account).value_or(-1);
    const std::optional<QString> channel = PeerChange::channelOf(connection, m_account);
    if (!channel || !driver->subscribeToNotification(*channel))
        return;
    bool loadUnheard = false;
    {
        QMutexLocker lock(&m_mutex);
        m_listening.store(true);
        loadUnheard = std::exchange(m_missedBeforeListening, false);
        m_wake.wakeAll();
    }
    // A load that read before the listening began took a moment the log cannot be read
    // from; a connection lost and opened again can.
    m_newestAtLastCheck.reset();
    if (loadUnheard || (missedBefore && !catchUp(connection)))
        post(m_changesMissed);

    // The driver says nothing when the server goes away: a cheap query at each check finds
    // out. A stop asked for before the loop runs ends it at once (QThread::exit).
    QTimer checks;
    checks.setInterval(m_checkInterval);
    QObject::connect(&checks, &QTimer::timeout, &receiver, [&] {
        if (stopping() || !check(connection))
            exit();
    });
    checks.start();
    exec();
    m_listening.store(false);
}

bool ChangeListener::check(DatabaseConnection& connection)
{
    const std::optional<qint64> newest = ChangeLogTail::newestPosition(connection, m_account);
    if (!newest)
        return false;
    if (m_heardUpTo >= 0 && m_newestAtLastCheck)
        m_heardUpTo = std::max(m_heardUpTo, *m_newestAtLastCheck);
    m_newestAtLastCheck = newest;
    return true;
}

bool ChangeListener::catchUp(DatabaseConnection& connection)
{
    // A thousand changes missed cost a thousand reads: more are read faster by a load.
    constexpr int kMostFollowed = 1000;
    if (m_heardUpTo < 0)
        return false;
    const std::optional<std::vector<ChangeLogTail::Missed>> missed =
        ChangeLogTail::after(connection, m_account, m_heardUpTo, kMostFollowed);
    if (!missed)
        return false;
    for (const ChangeLogTail::Missed& entry : *missed) {
        std::optional<PeerRow> row = PeerRows::read(connection, m_account, entry.notice);
        if (!row)
            return false;
        post([this, row = std::move(*row)] { m_takeChange(row); });
        m_heardUpTo = entry.position;
    }
    return true;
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

void ChangeListener::receive(const QByteArray& payload, DatabaseConnection& connection)
{
    QString why;
    const std::optional<PeerChange::Received> notice = PeerChange::decode(payload, m_account, m_client, &why);
    if (!notice) {
        // The text is not written out: it may be anybody's.
        qWarning("Quorvane: ignored a notice from another client (%d bytes): %s", int(payload.size()), qPrintable(why));
        return;
    }
    if (notice->kind == PeerChange::Received::OwnChange)
        return;
    // Read under this client's own login. A row that cannot be read (mostly: the connection
    // has just gone) is read again from the log once the listener is connected again.
    std::optional<PeerRow> row = PeerRows::read(connection, m_account, *notice);
    if (!row) {
        exit();
        return;
    }
    post([this, row = std::move(*row)] { m_takeChange(row); });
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
