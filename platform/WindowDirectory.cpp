#include "WindowDirectory.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace WindowDirectory {

MessageTarget* findMainWindow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QString caption = mainWindowCaption();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == caption)
            if (auto* target = dynamic_cast<MessageTarget*>(widget))
                return target;
    }
    return nullptr;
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
    if (QThread::currentThread() == context->thread())
        deliver();
    else
        QMetaObject::invokeMethod(context, deliver, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace WindowDirectory
