/*
 * Keeps the away-time choices in one table and finds a choice's seconds by exact text: "5min"
 * gives 300, while "5 min" falls through to 30.
 */
#include "core/FollowTime.h"

#include <array>

std::span<const FollowChoice> followTimeChoices() {
    static constexpr std::array<FollowChoice, 7> choices = {{
        {"never", -300},
        {"30s", 30},
        {"1min", 60},
        {"5min", 300},
        {"15min", 900},
        {"30min", 1800},
        {"1hr", 3600},
    }};
    return choices;
}

int followTimeSeconds(std::string_view text) {
    for (const FollowChoice& choice : followTimeChoices()) {
        if (choice.text == text)
            return choice.seconds;
    }
    return 30;
}
