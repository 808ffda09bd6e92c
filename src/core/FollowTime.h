#pragma once

#include <span>
#include <string_view>

struct FollowChoice {
    std::string_view text;
    int seconds;
};

// The follow-when-away choices, in the order the setup lists them.
std::span<const FollowChoice> followTimeChoices();
// Seconds of a follow-when-away choice ("never" is -300; any unknown text gives 30).
int followTimeSeconds(std::string_view text);
