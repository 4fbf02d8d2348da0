/*
 * Reaches the main window through one process-wide finder pointer and delivers messages as direct
 * calls whose result the caller waits for.
 */
#include "platform/WindowDirectory.h"

#include <QObject>
#include <QThread>
#include <atomic>

namespace WindowDirectory {

namespace {
std::atomic<MainWindowFinder> installedFinder{nullptr};
}

void installMainWindowFinder(MainWindowFinder finder)
{
    installedFinder.store(finder);
}

MessageTarget* findMainWindow()
{
    const MainWindowFinder finder = installedFinder.load();
    return finder ? finder() : nullptr;
}

bool sendToMainWindow(int id, quintptr first, quintptr second)
{
    MessageTarget* main = findMainWindow();
    if (!main)
        return false;
    main->handleMessage(id, first, second);
    return true;
}

qintptr sendBlocking(QObject* context, MessageTarget& target, int id, quintptr first, quintptr second)
{
    qintptr result = 0;
    auto deliver = [&] { result = target.handleMessage(id, first, second); };
    // A blocking queued call to the current thread would deadlock, so that case calls directly.
    // Otherwise the caller's wait keeps the locals captured by reference alive.
    if (QThread::currentThread() == context->thread())
        deliver();
    else
        QMetaObject::invokeMethod(context, deliver, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace WindowDirectory
