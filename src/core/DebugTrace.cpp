/*
 * Writes trace text for the enabled categories to a sink or to standard error. One mutex guards
 * the shared state; the category list is read from the environment at first use and again after
 * setSink.
 */
#include "core/DebugTrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

struct TraceState {
    std::mutex mutex;
    bool loaded = false;
    std::string categories;
    std::function<void(const char*, const String&)> sink;
};

TraceState& state() {
    static TraceState s;
    return s;
}

bool listed(std::string_view list, std::string_view category) {
    if (list == "1" || list == "all")
        return true;
    while (!list.empty()) {
        auto comma = list.find(',');
        // Names must match exactly, and spaces are not trimmed: "net, ui" enables "net" but not
        // "ui".
        if (list.substr(0, comma) == category)
            return true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The caller must hold the mutex, since the first call fills in the list.
bool enabledLocked(TraceState& s, const char* category) {
    if (!s.loaded) {
        const char* env = std::getenv("PELMIX_DEBUG");
        s.categories = env ? env : "";
        s.loaded = true;
    }
    return listed(s.categories, category);
}

} // namespace

namespace DebugTrace {

bool enabled(const char* category) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    return enabledLocked(s, category);
}

void write(const char* category, const String& text) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    if (!enabledLocked(s, category))
        return;
    // The sink runs with the mutex held, so it must not call back into DebugTrace.
    if (s.sink)
        s.sink(category, text);
    else
        std::fprintf(stderr, "pelmix[%s]: %s", category, text.text());
}

void setSink(std::function<void(const char*, const String&)> sink) {
    TraceState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
    s.loaded = false;
}

} // namespace DebugTrace
