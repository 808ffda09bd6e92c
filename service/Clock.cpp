/*
 * Reads the wall clock in milliseconds since the epoch and formats such values as local date text.
 */
#include "Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace clock_text {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string mdt(int64_t ms) {
    // The division drops the milliseconds: 1999 becomes second 1.
    time_t seconds = static_cast<time_t>(ms / 1000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace clock_text
