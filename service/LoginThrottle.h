#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// Slows password guessing: after five failed logins of one account, or from one address, each
// further failure locks that account or address for twice as long as the one before (from one
// second up to five minutes). A success clears both.
class LoginThrottle {
public:
    // Seconds until an attempt for this account from this address may run; 0 when it may now.
    int64_t waitSeconds(const std::string& account, const std::string& address, int64_t nowMs);
    void failed(const std::string& account, const std::string& address, int64_t nowMs);
    void succeeded(const std::string& account, const std::string& address);

private:
    struct Record {
        int failures = 0;
        int64_t lockedUntilMs = 0;
    };
    using Records = std::map<std::string, Record>;
    static void fail(Records& records, const std::string& key, int64_t nowMs);
    static int64_t lockedMs(const Records& records, const std::string& key, int64_t nowMs);
    // Records of long unlocked keys go, so that many addresses cannot fill memory.
    static void prune(Records& records, int64_t nowMs);

    std::mutex mutex_;
    Records accounts_;
    Records addresses_;
};
