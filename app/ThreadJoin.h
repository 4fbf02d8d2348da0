#pragma once

#include <chrono>

class QThread;

// Waits for thread to end on the GUI thread while serving the GUI thread's queue, so a
// thread that is itself waiting for the GUI (a message box it shows, a hand-over to a
// window) can finish instead of both waiting for each other. Gives up after grace; true
// when the thread has ended.
bool joinServingEvents(QThread& thread, std::chrono::milliseconds grace = std::chrono::milliseconds::max());
