#include "app/ThreadJoin.h"

#include <QCoreApplication>
#include <QThread>

void joinServingEvents(QThread& thread)
{
    while (!thread.wait(20))
        QCoreApplication::processEvents();
}
