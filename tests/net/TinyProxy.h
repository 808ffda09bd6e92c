#pragma once

#include <string>
#include <sys/types.h>

// tinyproxy, run by the test on a free loopback port, with Basic authentication when a user is
// given. Logs requests to a file in dir.
class TinyProxy {
public:
    TinyProxy(const std::string& dir, const std::string& user = "",
              const std::string& password = "");
    ~TinyProxy();

    int port() const { return port_; }
    std::string url() const;
    std::string log() const;

private:
    std::string logPath_;
    int port_ = 0;
    pid_t pid_ = -1;
};
