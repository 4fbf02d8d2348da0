#pragma once

#include "store/ChangeMessages.h"

#include <QList>
#include <map>

// Hands each change on to the receivers of its message, one after the other in a fixed
// order, each receiver's copies following before the next one hears of it. Which windows
// receive which message, and in which order, is the program's to say: it names its
// windows as slots and gives the order of each message.
template <typename Slot>
class ChangeForwarder {
public:
    // The slots that receive a message, in order; empty for a message nobody receives.
    using Order = const QList<Slot>& (*)(int message);

    explicit ChangeForwarder(Order order)
        : m_order(order)
    {
    }

    // A slot whose window does not exist (yet, or any more) is skipped.
    void attach(Slot slot, ChangeReceiver* receiver)
    {
        if (receiver)
            m_receivers[slot] = receiver;
        else
            m_receivers.erase(slot);
    }

    void forward(const ChangeMessage& change) const
    {
        for (Slot slot : m_order(messageOf(change))) {
            const auto it = m_receivers.find(slot);
            if (it != m_receivers.end())
                deliver(change, *it->second);
        }
    }

private:
    Order m_order;
    std::map<Slot, ChangeReceiver*> m_receivers;
};
