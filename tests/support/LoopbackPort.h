#pragma once

// Binds a TCP socket to a free port of 127.0.0.1 and returns it; throws when there is none.
int boundLoopbackSocket(int& port);

// A TCP connection to that port of 127.0.0.1, or -1 when it is refused.
int connectToLoopback(int port);

// A loopback port held for the owner's life, so that nothing else takes it meanwhile.
// Refusing: bound, nothing listens, every connection is refused at once.
// Silent: listens and never accepts, so a request to it stays unanswered.
class LoopbackPort {
public:
    enum Kind { Refusing, Silent };
    explicit LoopbackPort(Kind kind);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
