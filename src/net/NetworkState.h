#pragma once

#include <atomic>

// Whether the computer has a network connection: some interface other than loopback is up.
// Asked from request threads; tests can force the answer.
class NetworkState {
public:
    bool connected() const;

    void force(bool connected) { forced_ = connected ? 1 : 0; }
    void unforce() { forced_ = -1; }

private:
    std::atomic<int> forced_{-1};
};
