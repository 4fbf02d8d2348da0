/*
 * Attaches a MessageLog to each receiver of each change message, and loads an account into copies
 * a caller keeps.
 */
#include "tests/support/ForwardingMainWindow.h"

#include "store/CShuJuKu.h"

ForwardingMainWindow::ForwardingMainWindow()
{
    for (int message = WM_YUTANG_ADD; message <= WM_DUANYU_DELETE; ++message) {
        // Looking up a receiver creates its log; a std::map never moves its elements, so the
        // pointer handed to the forwarder stays good.
        for (Receiver receiver : ChangeRoutes::receiversOf(message))
            m_forwarder.attach(receiver, &m_logs[receiver]);
    }
}

void ForwardingMainWindow::clearLogs()
{
    for (auto& [receiver, log] : m_logs)
        log.ids.clear();
}

void loadAccountInto(const std::map<Receiver, KeptCopies>& copies)
{
    LoadHandOver handOver;
    // The copies are registered before the load and filled after it.
    ChangeRoutes::keepForLoading(handOver, copies);
    CShuJuKu db;
    db.LoadAll();
    handOver.handOver(db.account);
}
