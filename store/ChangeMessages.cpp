/*
 * Numbers a change and hands it to the receiver's overload for its type.
 */
#include "store/ChangeMessages.h"

int messageOf(const ChangeMessage& change)
{
    // By the formula below, the batch at index 8 would get WM_USER + 27, another message's number.
    if (std::holds_alternative<BuyersAdded>(change))
        return WM_YUTANG_ADD_BATCH;
    const int kind = std::visit([](const auto& c) { return int(c.kind); }, change);
    return WM_YUTANG_ADD + 3 * int(change.index()) + kind;
}

void deliver(const ChangeMessage& change, ChangeReceiver& receiver)
{
    std::visit([&receiver](const auto& c) { receiver.receive(c); }, change);
}
