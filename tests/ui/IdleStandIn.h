#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <dlfcn.h>
#include <string>

// A clock whose tick count the test sets.
class StandInClock : public Clock {
public:
    std::uint32_t tickCount() const override { return tick; }
    std::uint32_t tick = 100000;
};

// The stand-in idle-hook libraries of the build: "full", "refusing" (InstallHooks returns 0),
// "only-install" (no other export), "without-install" and "newer" (3.8 where the others are 3.7).
inline std::string idleStandIn(const std::string& variant) {
    return std::string(IDLE_STANDIN_DIR) + "/" + variant + "/zupfollow.so";
}

// Whether the library at that path is loaded in this process.
inline bool libraryLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Calls one of the stand-in's own controls while the program holds the library.
template <typename Argument>
void controlStandIn(const std::string& path, const char* name, Argument value) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return;
    if (auto* control = reinterpret_cast<void (*)(Argument)>(dlsym(handle, name)))
        control(value);
    dlclose(handle);
}

// The stand-in reports its last input that many milliseconds before the clock's tick.
inline void setIdle(const std::string& path, const StandInClock& clock, std::uint32_t idleMs) {
    controlStandIn<std::uint32_t>(path, "StandInSetLastInputTime", clock.tick - idleMs);
}
