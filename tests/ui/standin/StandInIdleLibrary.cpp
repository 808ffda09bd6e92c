// A stand-in for the idle-hook library whose answers the test sets through functions of its own.
// Built in variants: one with every export, one whose InstallHooks refuses, one that has only
// InstallHooks, one without InstallHooks, and a newer one.
#include <cstdint>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::uint32_t lastInputTick = 0;
unsigned installs = 0;
int removeResult = 1;

} // namespace

#ifndef STANDIN_WITHOUT_INSTALL
STANDIN_EXPORT int InstallHooks() {
#ifdef STANDIN_REFUSES_INSTALL
    return 0;
#else
    ++installs;
    return 1;
#endif
}
#endif

#ifndef STANDIN_ONLY_INSTALL
STANDIN_EXPORT int RemoveHooks() {
    return removeResult;
}

STANDIN_EXPORT std::uint32_t IdleUIGetLastInputTime() {
    return lastInputTick;
}

STANDIN_EXPORT unsigned InstallCount() {
    return installs;
}

STANDIN_EXPORT int MajorVersion() {
    return 3;
}

#ifndef STANDIN_MINOR
#define STANDIN_MINOR 7
#endif

STANDIN_EXPORT int MinorVersion() {
    return STANDIN_MINOR;
}
#endif

// The test's controls.
STANDIN_EXPORT void StandInSetLastInputTime(std::uint32_t tick) {
    lastInputTick = tick;
}

STANDIN_EXPORT void StandInSetRemoveResult(int result) {
    removeResult = result;
}
