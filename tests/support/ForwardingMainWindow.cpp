#include "tests/support/ForwardingMainWindow.h"

#include "platform/WindowDirectory.h"

ForwardingMainWindow::ForwardingMainWindow()
{
    setWindowTitle(WindowDirectory::mainWindowCaption());
    for (size_t r = 0; r < m_logs.size(); ++r)
        m_forwarder.attach(Receiver(r), &m_logs[r]);
}

qintptr ForwardingMainWindow::handleMessage(int id, quintptr first, quintptr second)
{
    return m_forwarder.forward(id, first, second);
}

void ForwardingMainWindow::clearLogs()
{
    for (MessageLog& log : m_logs)
        log.ids.clear();
}
