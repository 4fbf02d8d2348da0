#include "app/NoticeWatcher.h"

#include "app/ThreadJoin.h"
#include "platform/BlockingCall.h"
#include "platform/HeldBackTexts.h"
#include "platform/Prompter.h"
#include "store/CShuJuKu.h"

NoticeWatcher::NoticeWatcher(ShowNotice show, QString shownNotice, std::chrono::milliseconds interval, ReadNotice read)
    : m_show(std::move(show))
    , m_shownNotice(std::move(shownNotice))
    , m_interval(interval)
    , m_read(std::move(read))
{
}

NoticeWatcher::~NoticeWatcher()
{
    // Waits without limit, since the thread still uses the members that are destroyed next.
    stop(std::chrono::milliseconds::max());
}

bool NoticeWatcher::stop(std::chrono::milliseconds grace)
{
    {
        // The lock ends before the join, because the thread needs the mutex to see m_stopping.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    return joinServingEvents(*this, grace);
}

bool NoticeWatcher::stopping()
{
    QMutexLocker lock(&m_mutex);
    return m_stopping;
}

bool NoticeWatcher::waitForNextRead()
{
    QMutexLocker lock(&m_mutex);
    // Fixed before the loop, so a wake-up without a stop does not start the interval afresh.
    const QDeadlineTimer deadline(m_interval);
    while (!m_stopping && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stopping;
}

void NoticeWatcher::run()
{
    // Empty at first: the first read opens the connection, on this thread.
    std::unique_ptr<CShuJuKu> db;
    while (waitForNextRead())
        readOnce(db);
}

void NoticeWatcher::readOnce(std::unique_ptr<CShuJuKu>& db)
{
    QString text;
    bool read = false;
    QStringList said;
    {
        HeldBackTexts held;
        const bool servedBefore = db != nullptr;
        if (!db)
            db = std::make_unique<CShuJuKu>();
        read = m_read(*db, text);
        // Of a server on several hosts, a connection that served before may have lost a
        // primary whose standby takes over now: a new one, which waits for it, finds out
        // before anything is said.
        if (!read && servedBefore && db->connection().settings().serverAddresses().size() > 1) {
            db = std::make_unique<CShuJuKu>();
            read = m_read(*db, text);
        }
        said = held.texts;
    }
    if (!read) {
        db.reset(); // a new connection next time: the server may be back by then
        if (!m_inOutage && !said.isEmpty())
            prompt(said.first());
        m_inOutage = true;
        return;
    }
    m_inOutage = false;
    if (stopping())
        return;
    if (text != m_shownNotice) {
        handOver(text);
        m_shownNotice = text;
    }
}

void NoticeWatcher::handOver(const QString& text)
{
    callBlocking(this, [&] {
        if (!stopping())
            m_show(text);
    });
}
