#include "idle/IdleMonitor.h"

#include "idle/IdleOwner.h"
#include "platform/Clock.h"

#include <cstdlib>

IdleMonitor::IdleMonitor(IdleOwner& owner, const Clock& clock, std::string libraryPath)
    : owner_(owner), clock_(clock), libraryPath_(std::move(libraryPath)) {}

template <typename Result> Result IdleMonitor::call(const char* exportName, Result fallback) const {
    auto* function = reinterpret_cast<Result (*)()>(hooks_.symbol(exportName));
    return function ? function() : fallback;
}

bool IdleMonitor::loadIdleHooks() {
    // Looked for at each load: a library downloaded beside the program wins over the installed.
    const std::string path = libraryPath_.empty() ? idleLibraryPath() : libraryPath_;
    if (path.empty() || !hooks_.load(path))
        return false;
    // A library without hooks tells nothing; it goes again, and the program runs without it.
    if (call<int>("InstallHooks", 0) == 0) {
        hooks_.releaseOnce();
        owner_.idleLibraryChanged();
        return false;
    }
    owner_.idleLibraryChanged();
    return true;
}

bool IdleMonitor::removeIdleHooks() {
    if (!hooks_.loaded() || !hooks_.symbol("RemoveHooks"))
        return true;
    const bool removed = call<int>("RemoveHooks", 0) != 0;
    if (removed)
        hooks_.releaseAll();
    else
        hooks_.releaseOnce();
    owner_.idleLibraryChanged();
    return removed;
}

std::uint32_t IdleMonitor::idleMilliseconds() const {
    if (!hooks_.symbol("IdleUIGetLastInputTime"))
        return kIdleWithoutLibraryMs;
    // The last input first: a tick read before it could be older and the difference wrap to
    // days. Unsigned, so it is right across the wrap of the 32-bit tick count.
    const std::uint32_t lastInput = call<std::uint32_t>("IdleUIGetLastInputTime", 0);
    return clock_.tickCount() - lastInput;
}

unsigned IdleMonitor::hookInstallCount() const {
    return call<unsigned>("InstallCount", 0);
}

String IdleMonitor::idleLibraryVersion() const {
    if (!hooks_.symbol("MajorVersion") || !hooks_.symbol("MinorVersion"))
        return kVersionWithoutLibrary;
    return formatted("%i.%i.0.1", call<int>("MajorVersion", 0), call<int>("MinorVersion", 0));
}

bool IdleMonitor::idlePastThreshold() const {
    const auto thresholdMs =
        static_cast<std::uint64_t>(std::abs(owner_.followThresholdSeconds())) * 1000u;
    return idleMilliseconds() > thresholdMs;
}

bool IdleMonitor::goAwayWhenIdle() {
    if (owner_.sessionState() <= 0 || owner_.paymentOpen() || !idlePastThreshold())
        return false;
    owner_.startAway(true);
    return true;
}
