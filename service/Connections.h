#pragma once

#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>

// Fixed limits on every connection, so that slow, idle or numerous clients cannot starve the
// others: each connection has a thread of its own (up to `threads` per port), and a connection
// that sends too slowly or idles too long is closed.
struct ConnectionLimits {
    std::chrono::milliseconds handshake{10000}; // TLS handshake
    std::chrono::milliseconds request{10000};   // one request's line, headers and body
    std::chrono::milliseconds idle{5000};       // waiting for the next request (keep-alive)
    std::chrono::milliseconds stall{10000};     // an answer's write making no progress
    int requestsPerConnection = 100;
    size_t perAddress = 256;
    size_t threads = 1024;
};

// Counts open connections per client address across both ports.
class AddressCounter {
public:
    explicit AddressCounter(size_t limit) : limit_(limit) {}
    // False when the address has its limit of connections open already.
    bool enter(const std::string& address);
    void leave(const std::string& address);

private:
    size_t limit_;
    std::mutex mutex_;
    std::map<std::string, size_t> open_;
};

struct ConnectionGuard {
    const ConnectionLimits& limits;
    AddressCounter& addresses;
};

// The plain server, serving its connections under the limits.
class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionGuard guard);

private:
    bool process_and_close_socket(socket_t sock) override;
    ConnectionGuard guard_;
};

// The TLS server: the handshake, too, runs under the limits.
class GuardedSecureServer : public httplib::SSLServer {
public:
    GuardedSecureServer(const char* certFile, const char* keyFile, ConnectionGuard guard);

private:
    bool process_and_close_socket(socket_t sock) override;
    ConnectionGuard guard_;
};
