#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// Serves the GUI thread's queue until done() holds or five seconds pass; returns done().
// Tests wait for other threads this way, never by sleeping.
template <typename Done>
bool processEventsUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Serves the GUI thread's queue for a while: long enough for background work that must
// NOT have an effect to have had its chance.
inline void processEventsFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
