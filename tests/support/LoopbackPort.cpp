#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

int boundLoopbackSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed address asks for port 0, so the system picks a free one and getsockname tells
    // which.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no loopback port for the test");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

int connectToLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor and must close it.
    return fd;
}

LoopbackPort::LoopbackPort(Kind kind) {
    fd_ = boundLoopbackSocket(port_);
    // The system completes connections into the backlog by itself, so clients connect and then
    // wait.
    if (kind == Silent && listen(fd_, 8) != 0) {
        close(fd_);
        throw std::runtime_error("cannot listen on the loopback port");
    }
}

LoopbackPort::~LoopbackPort() {
    close(fd_);
}
