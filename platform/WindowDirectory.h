#pragma once

#include "MessageTarget.h"

#include <QString>

class QObject;

// Finds the program's windows and delivers messages to them synchronously.
namespace WindowDirectory {

// The main window's caption; no other top-level window of the program carries it.
inline QString mainWindowCaption()
{
    return QStringLiteral("Quorvane");
}

// The top-level window whose caption is exactly the main window's, if it takes messages.
// Call on the GUI thread.
MessageTarget* findMainWindow();

// Sends to the main window and waits for its answer; false when there is no main window.
bool sendToMainWindow(int id, quintptr first, quintptr second);

// Delivers a message to target on the thread of context and waits until it has been
// handled, from any thread: the way a background thread hands data to a window.
qintptr sendBlocking(QObject* context, MessageTarget& target, int id, quintptr first, quintptr second);

} // namespace WindowDirectory
