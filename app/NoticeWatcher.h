#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <chrono>
#include <functional>
#include <memory>

class CShuJuKu;

// Watches the announcement for the life of the program: at every interval it reads the
// announcement and hands a changed text to the page, waiting until the page has taken it.
// A failed read drops the connection, and the next read opens a new one, so the watch
// goes on by itself after the server was restarted. Of a server on several hosts, a
// connection that served before is replaced at once and the read tried again, which finds
// the standby that took over. Of each outage the operator hears
// once, with the database's reason; the failed reads after it are not shown.
class NoticeWatcher final : public QThread {
public:
    // Reads the announcement on db into text; false when the read failed (it has said why).
    using ReadNotice = std::function<bool(CShuJuKu& db, QString& text)>;
    // Shows a changed text on the page; called on the GUI thread.
    using ShowNotice = std::function<void(const QString& text)>;

    NoticeWatcher(ShowNotice show, QString shownNotice, std::chrono::milliseconds interval, ReadNotice read);
    ~NoticeWatcher() override;

    // Ends the watch and waits for the thread up to the grace period, serving the GUI
    // thread's queue meanwhile so that a hand-over under way can finish. False when the
    // thread is still stuck in a read: the caller must then leave it running and never
    // delete it.
    bool stop(std::chrono::milliseconds grace);

protected:
    void run() override;

private:
    // Waits for the interval; false when the watch is to end.
    bool waitForNextRead();
    bool stopping();
    void readOnce(std::unique_ptr<CShuJuKu>& db);
    // Hands a text on to the page on the GUI thread and waits until it has taken it, unless
    // the watch has been stopped meanwhile: the page may be gone then, while this object is
    // never deleted under a running thread.
    void handOver(const QString& text);

    ShowNotice m_show;
    QString m_shownNotice; // what the page shows; touched by the watcher thread only
    std::chrono::milliseconds m_interval;
    ReadNotice m_read;
    bool m_inOutage = false; // watcher thread only
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopping = false;
};
