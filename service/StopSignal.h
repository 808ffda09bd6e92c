#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Raised once when zupd stops, so that nothing waits out a delay then.
class StopSignal {
public:
    void raise() {
        {
            std::lock_guard lock(mutex_);
            raised_ = true;
        }
        raisedNow_.notify_all();
    }
    // Waits for the time, or less once the signal is raised.
    void waitFor(std::chrono::milliseconds time) {
        std::unique_lock lock(mutex_);
        raisedNow_.wait_for(lock, time, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable raisedNow_;
    bool raised_ = false;
};
