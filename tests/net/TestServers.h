#pragma once

#include "TestCertificates.h"

#include <functional>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a test server received.
struct ReceivedRequest {
    std::string method;
    std::string version;
    std::string target; // path with query, as sent
    std::string body;
    std::multimap<std::string, std::string> headers;

    std::string header(const std::string& name) const;
};

// A real HTTP or HTTPS server on 127.0.0.1 and a free port, with the pages the tests use:
//   /answer    the bytes of answerBody()
//   /echo      "plain" or "secure", and records the request
//   /status/N  status N with an HTML page
//   /auth      401 unless the Basic credentials are user / secret
class TestHttpServer {
public:
    TestHttpServer();                                // plain
    explicit TestHttpServer(TestIdentity& identity); // secure, with that certificate
    ~TestHttpServer();

    int port() const { return port_; }
    std::vector<ReceivedRequest> received() const;

    static std::string answerBody();

private:
    void serve(bool secure);

    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
};

// A bare TCP listener on 127.0.0.1 whose connections a handler takes over (for servers that
// misbehave); without a handler it never accepts, so requests to it are never answered.
class RawServer {
public:
    explicit RawServer(std::function<void(int fd)> handler = nullptr);
    ~RawServer();

    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A loopback port that nothing listens on.
int refusedPort();

// Reads one request's head from fd (up to the blank line).
void readRequestHead(int fd);
