#pragma once

#include <chrono>
#include <functional>
#include <source_location>
#include <string_view>

// Long enough for the slowest wait on a loaded machine (retries with their pauses included),
// short enough that a test that fails at it still reports before CTest's own limit.
inline constexpr std::chrono::milliseconds waitLimit{45000};

// Checks the condition until it holds or the deadline passes, running `between` after each
// check that failed (a short sleep when none is given). At the deadline it fails the test where
// it was called, naming what it waited for, and returns false.
bool waitUntil(const std::function<bool()>& condition, std::string_view what,
               std::chrono::milliseconds limit = waitLimit,
               const std::function<void()>& between = {},
               std::source_location where = std::source_location::current());
