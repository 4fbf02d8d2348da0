#pragma once

#include "app/ChangeRoutes.h"
#include "store/ChangeForwarder.h"
#include "store/ChangeSink.h"

#include <QList>
#include <QWidget>
#include <map>

// Stands in for a window a test does not build: keeps the numbers of the change messages
// it was handed.
class MessageLog final : public ChangeReceiver {
public:
    void receive(const Change<CYuTang>& c) override { log(c); }
    void receive(const Change<CGuiShuWeiXin>& c) override { log(c); }
    void receive(const Change<CDianPu>& c) override { log(c); }
    void receive(const Change<CHuoHao>& c) override { log(c); }
    void receive(const Change<CGuanJianZi>& c) override { log(c); }
    void receive(const Change<CRenWu>& c) override { log(c); }
    void receive(const Change<CFenZu>& c) override { log(c); }
    void receive(const Change<CDuanYu>& c) override { log(c); }

    QList<int> ids;

private:
    template <typename Record>
    void log(const Change<Record>& change)
    {
        ids << messageOf(change);
    }
};

// Stands in for the main window: installed as the change sink while it lives, it forwards
// every change in the fixed order to the windows attached and to a MessageLog for every
// other window. Windows under test may take it as their parent.
class ForwardingMainWindow final : public QWidget, public ChangeSink {
public:
    ForwardingMainWindow();

    void take(const ChangeMessage& change) override { m_forwarder.forward(change); }

    void attach(Receiver receiver, ChangeReceiver* window) { m_forwarder.attach(receiver, window); }
    const QList<int>& received(Receiver receiver) const { return m_logs.at(receiver).ids; }
    void clearLogs();

private:
    ChangeForwarder<Receiver> m_forwarder{&ChangeRoutes::receiversOf};
    std::map<Receiver, MessageLog> m_logs;
    ScopedChangeSink m_installed{*this};
};

// Loads the logged-in account on a connection of its own and hands each window's copies
// over, as the background loader does with the copies the main window keeps for it.
void loadAccountInto(const std::map<Receiver, KeptCopies>& copies);
