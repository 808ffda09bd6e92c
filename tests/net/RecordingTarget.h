#pragma once

#include "core/MessageTarget.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

struct Posted {
    unsigned message;
    std::intptr_t wParam;
    std::intptr_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// A window for the tests: keeps every posted message, in order, and lets the test wait for one.
class RecordingTarget : public MessageTarget {
public:
    void post(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        posts_.push_back({message, wParam, lParam});
        arrived_.notify_all();
    }

    // Waits until count messages of that number have been posted; false after the limit.
    bool waitFor(unsigned message, int count = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return countLocked(message) >= count; });
    }

    // Waits until count posts equal to that one have arrived; false after the limit.
    bool waitForPost(const Posted& post, int count = 1,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] {
            int n = 0;
            for (const Posted& p : posts_)
                n += p == post;
            return n >= count;
        });
    }

    int countPost(const Posted& post) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Posted& p : posts_)
            n += p == post;
        return n;
    }

    std::vector<Posted> posts() const {
        std::lock_guard lock(mutex_);
        return posts_;
    }

    int count(unsigned message) const {
        std::lock_guard lock(mutex_);
        return countLocked(message);
    }

    void clear() {
        std::lock_guard lock(mutex_);
        posts_.clear();
    }

private:
    int countLocked(unsigned message) const {
        int n = 0;
        for (const Posted& p : posts_)
            n += p.message == message;
        return n;
    }

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Posted> posts_;
};
