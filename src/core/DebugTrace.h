#pragma once

#include "core/String.h"

#include <functional>

// Developer trace output, off unless the user asks for it: the environment variable PELMIX_DEBUG
// set to "1" or "all" turns on every category, or to a comma-separated list of category names
// ("net"). Traces go to standard error. They never carry bodies, passwords or keys.
namespace DebugTrace {

bool enabled(const char* category);

// Safe from any thread.
void write(const char* category, const String& text);

// Redirects the output (tests); an empty function restores standard error. Rereads the
// environment.
void setSink(std::function<void(const char* category, const String& text)> sink);

} // namespace DebugTrace
