#pragma once

#include "store/MessageForwarder.h"

#include <QList>
#include <QWidget>
#include <array>

// Stands in for a window a test does not build: keeps the ids of the change messages it
// was handed.
class MessageLog final : public MessageTarget {
public:
    qintptr handleMessage(int id, quintptr, quintptr) override
    {
        ids << id;
        return 0;
    }
    QList<int> ids;
};

// Stands in for the main window: captioned "Quorvane", it forwards every change message in
// the fixed order to the windows attached and to a MessageLog for every other window.
class ForwardingMainWindow final : public QWidget, public MessageTarget {
public:
    ForwardingMainWindow();
    qintptr handleMessage(int id, quintptr first, quintptr second) override;

    void attach(Receiver receiver, MessageTarget* target) { m_forwarder.attach(receiver, target); }
    const QList<int>& received(Receiver receiver) const { return m_logs[size_t(receiver)].ids; }
    void clearLogs();

private:
    MessageForwarder m_forwarder;
    std::array<MessageLog, size_t(Receiver::Count)> m_logs;
};
