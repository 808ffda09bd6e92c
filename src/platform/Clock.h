#pragma once

#include <cstdint>

struct LocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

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
