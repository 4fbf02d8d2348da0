#pragma once

#include "platform/MessageTarget.h"

#include <QString>

class QObject;

// Finds the program's main window and delivers messages to windows synchronously.
namespace WindowDirectory {

// The main window's caption; no other top-level window of the program carries it.
inline QString mainWindowCaption()
{
    return QStringLiteral("Quorvane");
}

// How the main window is found: the top-level window captioned mainWindowCaption() that
// takes messages, or nullptr. A program with windows installs its finder at start; until
// then, and in programs without windows, there is no main window.
using MainWindowFinder = MessageTarget* (*)();
void installMainWindowFinder(MainWindowFinder finder);

// Call on the GUI thread.
MessageTarget* findMainWindow();

// Sends to the main window and waits for its answer; false when there is no main window.
bool sendToMainWindow(int id, quintptr first, quintptr second);

// Delivers a message to target on the thread of context and waits until it has been
// handled, from any thread: the way a background thread hands data to a window.
qintptr sendBlocking(QObject* context, MessageTarget& target, int id, quintptr first, quintptr second);

} // namespace WindowDirectory
