/*
 * Reads the system's wall clock and monotonic clock, and writes the local time of whichever clock
 * the caller hands in as text.
 */
#include "platform/Clock.h"

#include <ctime>

LocalTime Clock::localNow() const {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::uint32_t Clock::tickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and cut only on return, so the count runs to 4294967295 ms, about
    // 49.7 days, and then restarts at 0.
    auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
              static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

const Clock& systemClock() {
    static const Clock clock;
    return clock;
}

String nowText(const Clock& clock) {
    return dateTimeText(clock.localNow());
}
