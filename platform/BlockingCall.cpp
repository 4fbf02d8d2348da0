/*
 * Runs a function on the thread an object lives in and returns once it is done.
 */
#include "platform/BlockingCall.h"

#include <QObject>
#include <QThread>

void callBlocking(QObject* context, const std::function<void()>& call)
{
    // A blocking queued call to the caller's own thread would deadlock, so that case calls
    // directly.
    if (QThread::currentThread() == context->thread())
        call();
    else
        QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}
