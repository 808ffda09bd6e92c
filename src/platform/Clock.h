#pragma once

#include "core/TimeText.h"

#include <cstdint>

// The wall clock and the tick counter. Tests derive from it to fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime localNow() const;
    // Milliseconds since an arbitrary start; wraps like a 32-bit counter.
    virtual std::uint32_t tickCount() const;
};

// The real clock, used when nothing else is handed in.
const Clock& systemClock();

// The local date and time as "yyyy-mm-dd hh:mm:ss".
String nowText(const Clock& clock = systemClock());
