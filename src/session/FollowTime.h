#pragma once

#include <string_view>

// Seconds of a follow-when-away choice ("never" is -300; any unknown text gives 30).
int followTimeSeconds(std::string_view text);
