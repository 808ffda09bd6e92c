/*
 * Counts failed logins per account and per address and works out how long each stays locked. The
 * public methods take the mutex; the static helpers rely on it being held.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace {

constexpr int freeFailures = 5;
constexpr int64_t firstLockMs = 1000;
constexpr int64_t longestLockMs = 5 * 60 * 1000;
constexpr size_t pruneAbove = 10000;

} // namespace

int64_t LoginThrottle::lockedMs(const Records& records, const std::string& key, int64_t nowMs) {
    auto found = records.find(key);
    return found == records.end() ? 0 : std::max<int64_t>(0, found->second.lockedUntilMs - nowMs);
}

void LoginThrottle::fail(Records& records, const std::string& key, int64_t nowMs) {
    Record& r = records[key];
    ++r.failures;
    if (r.failures > freeFailures) {
        // The sixth failure locks for 1 s, the seventh for 2 s, the fourteenth for 256 s; the
        // fifteenth would give 512 s and is cut to 300 s. The limit of 20 keeps the shift from
        // overflowing.
        int doublings = std::min(r.failures - freeFailures - 1, 20);
        r.lockedUntilMs = nowMs + std::min(longestLockMs, firstLockMs << doublings);
    }
    // Pruning may erase the record behind r, so r must not be used after this.
    if (records.size() > pruneAbove)
        prune(records, nowMs);
}

void LoginThrottle::prune(Records& records, int64_t nowMs) {
    std::erase_if(records, [nowMs](const auto& entry) {
        return entry.second.lockedUntilMs + longestLockMs < nowMs;
    });
}

int64_t LoginThrottle::waitSeconds(const std::string& account, const std::string& address,
                                   int64_t nowMs) {
    std::lock_guard lock(mutex_);
    int64_t ms =
        std::max(lockedMs(accounts_, account, nowMs), lockedMs(addresses_, address, nowMs));
    // Rounds up, so 1 ms left gives 1 second, not 0.
    return (ms + 999) / 1000;
}

void LoginThrottle::failed(const std::string& account, const std::string& address, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    fail(accounts_, account, nowMs);
    fail(addresses_, address, nowMs);
}

void LoginThrottle::succeeded(const std::string& account, const std::string& address) {
    std::lock_guard lock(mutex_);
    accounts_.erase(account);
    addresses_.erase(address);
}
