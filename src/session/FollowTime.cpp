/*
 * Looks a choice up in a fixed table by exact match: "5min" gives 300, while "5 min" falls through
 * to 30.
 */
#include "session/FollowTime.h"

#include <array>
#include <utility>

int followTimeSeconds(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, int>, 7> choices = {{
        {"never", -300},
        {"30s", 30},
        {"1min", 60},
        {"5min", 300},
        {"15min", 900},
        {"30min", 1800},
        {"1hr", 3600},
    }};
    for (const auto& [name, seconds] : choices) {
        if (name == text)
            return seconds;
    }
    return 30;
}
