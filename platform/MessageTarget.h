#pragma once

#include <QtGlobal>

// A window that takes the program's numbered messages: an id and two parameters, which
// for change messages are addresses of records that live until the call returns.
// Handlers answer 0.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual qintptr handleMessage(int id, quintptr first, quintptr second) = 0;
};

// The first number of the program's own messages.
inline constexpr int WM_USER = 0x400;
