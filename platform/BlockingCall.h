#pragma once

#include <functional>

class QObject;

// Runs call on the thread of context and waits until it has run, from any thread: the way
// a background thread hands data to a window, which lives on the GUI thread.
void callBlocking(QObject* context, const std::function<void()>& call);
