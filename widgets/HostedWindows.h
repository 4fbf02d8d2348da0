#pragma once

#include "store/MessageForwarder.h"

#include <QList>
#include <utility>

// A page that owns windows of its own which keep copies too (the task assistant's task
// and phrase dialogs). The main window attaches them to its forwarding under their own
// receivers as soon as it has created the page, so they hear every change message as the
// main window's own dialogs do.
class HostedWindows {
public:
    virtual ~HostedWindows() = default;
    virtual QList<std::pair<Receiver, MessageTarget*>> hostedReceivers() = 0;
};
