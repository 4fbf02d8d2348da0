#include "app/NoticeWatcher.h"

#include "app/ThreadJoin.h"
#include "platform/WindowDirectory.h"
#include "store/CShuJuKu.h"
#include "store/ChangeMessages.h"

NoticeWatcher::NoticeWatcher(QObject* pageObject, MessageTarget& page, QString shownNotice,
                             std::chrono::milliseconds interval, ReadNotice read)
    : m_pageObject(pageObject)
    , m_page(page)
    , m_shownNotice(std::move(shownNotice))
    , m_interval(interval)
    , m_read(std::move(read))
{
}

NoticeWatcher::~NoticeWatcher()
{
    stop();
}

void NoticeWatcher::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    joinServingEvents(*this);
}

void NoticeWatcher::run()
{
    CShuJuKu db;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            const QDeadlineTimer deadline(m_interval);
            while (!m_stopping && !deadline.hasExpired())
                m_wake.wait(&m_mutex, deadline);
            if (m_stopping)
                return;
        }
        QString text;
        if (m_read(db, text) && text != m_shownNotice) {
            WindowDirectory::sendBlocking(m_pageObject, m_page, WM_NEW_NOTICE, messageParam(text), 0);
            m_shownNotice = text;
        }
    }
}
