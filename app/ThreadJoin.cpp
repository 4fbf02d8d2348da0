/*
 * Alternates waits of 20 ms on the thread with runs of the event queue until the thread ends or
 * the grace period is over.
 */
#include "app/ThreadJoin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool joinServingEvents(QThread& thread, std::chrono::milliseconds grace)
{
    const QDeadlineTimer deadline =
        grace == std::chrono::milliseconds::max() ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(grace);
    while (!thread.wait(20)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}
