#pragma once

#include "core/String.h"
#include "platform/IdleHooks.h"

#include <cstdint>
#include <string>

class Clock;
class IdleOwner;

// How long the user has been away from the keyboard and pointer, learnt from the idle-hook
// library, and the half of the 500 ms away check that goes away on idle time. Without the
// library the program works on, but never sees the user idle.
class IdleMonitor {
public:
    // What the program reports without the library.
    static constexpr std::uint32_t kIdleWithoutLibraryMs = 30;
    static constexpr const char* kVersionWithoutLibrary = "0.0.0.0";

    // libraryPath empty: the program's own idle-hook library (idleLibraryPath).
    IdleMonitor(IdleOwner& owner, const Clock& clock, std::string libraryPath);

    // Loads the library and installs its hooks; a library that cannot install them is released.
    bool loadIdleHooks();
    // Removes the hooks and releases the library; false, with one reference given back, when
    // the library refuses.
    bool removeIdleHooks();
    bool idleLibraryLoaded() const { return hooks_.loaded(); }

    // Milliseconds since the last input.
    std::uint32_t idleMilliseconds() const;
    unsigned hookInstallCount() const;
    // "major.minor.0.1" of the library.
    String idleLibraryVersion() const;
    // The idle time is past the follow-when-away threshold.
    bool idlePastThreshold() const;

    // The away half of the 500 ms check: a session idle past the threshold, while no payment is
    // open, goes away with the notice. True when it went away.
    bool goAwayWhenIdle();

private:
    template <typename Result> Result call(const char* exportName, Result fallback) const;

    IdleOwner& owner_;
    const Clock& clock_;
    std::string libraryPath_;
    IdleHooks hooks_;
};
