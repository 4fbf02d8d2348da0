#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <chrono>
#include <functional>

class CShuJuKu;
class MessageTarget;

// Watches the announcement for the life of the program on a connection of its own: at
// every interval it reads the announcement and hands a changed text to the page, waiting
// until the page has taken it.
class NoticeWatcher final : public QThread {
public:
    // Reads the announcement on db into text; false when the read failed (it has said why).
    using ReadNotice = std::function<bool(CShuJuKu& db, QString& text)>;

    NoticeWatcher(QObject* pageObject, MessageTarget& page, QString shownNotice, std::chrono::milliseconds interval,
                  ReadNotice read);
    ~NoticeWatcher() override;

    // Ends the watch and waits for the thread, serving the GUI thread's queue meanwhile so
    // that a hand-over under way can finish.
    void stop();

protected:
    void run() override;

private:
    QObject* m_pageObject;
    MessageTarget& m_page;
    QString m_shownNotice; // what the page shows; touched by the watcher thread only
    std::chrono::milliseconds m_interval;
    ReadNotice m_read;
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
};
