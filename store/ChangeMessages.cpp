/*
 * Visits whichever alternative a change holds, to number it or pick the receiver's overload.
 */
#include "store/ChangeMessages.h"

int messageOf(const ChangeMessage& change)
{
    return std::visit(
        []<typename C>(const C& c) {
            // BuyersAdded has no RecordType, so the lookup below would not compile for it.
            if constexpr (std::is_same_v<C, BuyersAdded>)
                return int(WM_YUTANG_ADD_BATCH);
            else
                return kChangeNumbers<typename C::RecordType>.of(c.kind);
        },
        change);
}

void deliver(const ChangeMessage& change, ChangeReceiver& receiver)
{
    std::visit([&receiver](const auto& c) { receiver.receive(c); }, change);
}
