#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Runs an action on the GUI thread once no modal box, dialog or popup menu is open, so
// that nothing the action deletes is still running its own event loop underneath: the
// code after a box's exec() would go on in a deleted window. At once when none is open;
// requests made while one waits are one.
class WhenNoBoxIsOpen : public QObject {
public:
    WhenNoBoxIsOpen(std::function<void()> action, QObject* parent);

    void request();

private:
    void runIfNoBoxIsOpen();

    std::function<void()> m_action;
    QTimer m_retry;
};
