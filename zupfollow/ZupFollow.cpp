// The idle-hook library: tells pelmix when the user last touched the keyboard or the pointer.
// Its six exports take no arguments and are called on the host's user-interface thread.
#include "IdleSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#define ZUPFOLLOW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 1;

std::unique_ptr<IdleSource> source;
unsigned installCount = 0;
std::uint32_t lastInputTick = 0;

// Milliseconds of the monotonic clock cut to 32 bits: the host reads the same clock, so its
// unsigned subtraction gives the idle time across the wrap.
std::uint32_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

bool waylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

// A Wayland session's X server sees only the input of X clients, so there only the session
// bus is asked; elsewhere the X server first.
std::unique_ptr<IdleSource> openIdleSource() {
    if (waylandSession())
        return openDbusIdleSource();
    if (auto x11 = openX11IdleSource())
        return x11;
    return openDbusIdleSource();
}

} // namespace

ZUPFOLLOW_EXPORT int InstallHooks() {
    if (!source) {
        source = openIdleSource();
        if (!source)
            return 0;
        lastInputTick = tickCount();
    }
    ++installCount;
    return 1;
}

ZUPFOLLOW_EXPORT int RemoveHooks() {
    source.reset();
    return 1;
}

ZUPFOLLOW_EXPORT std::uint32_t IdleUIGetLastInputTime() {
    // A moment without an answer keeps the last input known, so the idle time only grows.
    if (source) {
        if (const std::optional<std::uint64_t> idle = source->idleMilliseconds())
            lastInputTick = tickCount() -
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(*idle, UINT32_MAX));
    }
    return lastInputTick;
}

ZUPFOLLOW_EXPORT unsigned InstallCount() {
    return installCount;
}

ZUPFOLLOW_EXPORT int MajorVersion() {
    return kMajorVersion;
}

ZUPFOLLOW_EXPORT int MinorVersion() {
    return kMinorVersion;
}
