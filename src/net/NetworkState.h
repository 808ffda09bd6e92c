#pragma once

#include <atomic>
#include <string_view>

// Whether a request to a host can be made: some interface other than loopback is up, or the
// host is a loopback address or a name for one (a local service needs no network). Asked from
// request threads; tests can force what is up.
class NetworkState {
public:
    // host is a name or an address, an IPv6 one possibly in brackets, without a port.
    bool connected(std::string_view host) const;

    // Every host reachable, or none (not even loopback).
    void force(bool connected) { forced_ = connected ? Everything : Nothing; }
    // Only the loopback interface up.
    void forceLoopbackOnly() { forced_ = LoopbackOnly; }
    void unforce() { forced_ = Unforced; }

private:
    enum Forced { Unforced, Nothing, LoopbackOnly, Everything };

    std::atomic<int> forced_{Unforced};
};
