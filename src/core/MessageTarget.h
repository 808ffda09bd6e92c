#pragma once

#include <cstdint>

// A window as seen from code that must reach it from any thread: a numbered message with two
// parameters is queued for the window's own thread. post never blocks and never waits for that
// thread.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void post(unsigned message, std::intptr_t wParam, std::intptr_t lParam) = 0;
};
