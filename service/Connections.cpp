/*
 * Runs each accepted connection on a worker thread under the limits of its ConnectionGuard.
 * ConnectionThreads hands the socket to a worker, which enters process_and_close_socket;
 * serveConnection then counts the client's address, makes the socket non-blocking and lets
 * httplib's process_request read and write through a DeadlineStream. serveConnection leaves the
 * socket open, and its caller closes it. The guard holds references, so the limits and the address
 * counter must outlive the servers.
 */
#include "Connections.h"

#include <algorithm>
#include <arpa/inet.h>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Threads as connections need them, up to a limit; past it connections wait for a free thread.
class ConnectionThreads : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(size_t limit) : limit_(limit) {}

    void enqueue(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            // An idle worker may already be needed for an earlier task, so the queue is compared
            // with the idle count: with one idle worker and two queued tasks another thread
            // starts, unless the limit is reached.
            if (tasks_.size() > idle_ && threads_.size() < limit_)
                threads_.emplace_back([this] { work(); });
        }
        ready_.notify_one();
    }

    // Returns only when the queue is drained and every running connection has ended. No enqueue
    // may run alongside, since the joins walk threads_ without the lock.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            // Set under the lock, so that a worker about to sleep cannot miss the change.
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_)
            thread.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            // Queued connections are still served (and closed) when stopping.
            if (tasks_.empty())
                return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task lasts as long as its connection, so it runs unlocked to let other workers
            // take theirs.
            lock.unlock();
            task();
            lock.lock();
        }
    }

    size_t limit_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

// For an address that is neither IPv4 nor IPv6, ip becomes empty and port keeps its value.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// A socket stream whose every wait has a deadline: a request must arrive whole within its
// limit however slowly its bytes trickle in, and an answer's write may not stall.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, SSL* ssl, const ConnectionLimits& limits, std::function<bool()> stopping)
        : fd_(fd), ssl_(ssl), limits_(limits), stopping_(std::move(stopping)) {}

    // Waits for the next request; false when the connection idled out, closed or we stop.
    bool nextRequest() {
        // Bytes that OpenSSL has already decrypted no longer make the socket readable, so polling
        // alone could wait for data that is here.
        if (ssl_ && SSL_pending(ssl_) > 0)
            return startRequest();
        return wait(POLLIN, Clock::now() + limits_.idle) && startRequest();
    }

    bool is_readable() const override {
        return (ssl_ && SSL_pending(ssl_) > 0) || wait(POLLIN, readDeadline_);
    }

    bool is_writable() const override {
        return !peerGone() && wait(POLLOUT, Clock::now() + limits_.stall);
    }

    // The deadline was fixed when the request began, so later reads get only the time left: with a
    // 10 s limit and 9 s spent on the headers, the body has 1 s.
    ssize_t read(char* ptr, size_t size) override {
        return transfer(readDeadline_, POLLIN, [&] {
            return ssl_ ? SSL_read(ssl_, ptr, clamp(size)) : recv(fd_, ptr, size, 0);
        });
    }

    // Each call gets a fresh deadline, so a long answer may take longer than the stall limit in
    // total as long as every write moves some bytes.
    ssize_t write(const char* ptr, size_t size) override {
        return transfer(Clock::now() + limits_.stall, POLLOUT, [&] {
            // On the plain path MSG_NOSIGNAL turns a write to a closed connection into an error
            // instead of a SIGPIPE.
            return ssl_ ? SSL_write(ssl_, ptr, clamp(size)) : send(fd_, ptr, size, MSG_NOSIGNAL);
        });
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            addressOf(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            addressOf(address, ip, port);
    }

    socket_t socket() const override { return fd_; }

    // Runs the TLS handshake under its limit.
    bool handshake() {
        auto deadline = Clock::now() + limits_.handshake;
        return transfer(deadline, POLLIN, [&] { return SSL_accept(ssl_); }) > 0;
    }

private:
    // OpenSSL takes lengths as int. A larger buffer is moved in part, and the return value tells
    // the caller how much.
    static int clamp(size_t size) { return static_cast<int>(std::min<size_t>(size, 1 << 30)); }

    bool startRequest() {
        readDeadline_ = Clock::now() + limits_.request;
        return true;
    }

    // Repeats a non-blocking step until it moves bytes, waiting for the socket in between.
    template <class Step>
    ssize_t transfer(Clock::time_point deadline, short plainEvents, Step step) const {
        for (;;) {
            // The step is repeated with the same buffer and length, as OpenSSL requires when an
            // SSL_write is retried.
            ssize_t n = step();
            if (n > 0)
                return n;
            short events = plainEvents;
            if (ssl_) {
                int error = SSL_get_error(ssl_, static_cast<int>(n));
                if (error == SSL_ERROR_WANT_WRITE)
                    events = POLLOUT;
                else if (error != SSL_ERROR_WANT_READ)
                    return -1;
            } else if (n == 0) {
                // recv gives 0 when the peer has closed its side, which is passed on as the end of
                // the stream and not as an error.
                return 0;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return -1;
            }
            // The deadline is not renewed between rounds, so waits that bring nothing use up the
            // same allowance.
            if (!wait(events, deadline))
                return -1;
        }
    }

    // Waits for the socket until the deadline, in short steps so that a stopping server is seen.
    bool wait(short events, Clock::time_point deadline) const {
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Checked before the poll, because a negative timeout would make poll wait without
            // end. Less than a millisecond left rounds down to 0 and counts as expired.
            if (left.count() <= 0 || stopping_())
                return false;
            pollfd p{fd_, events, 0};
            // With 450 ms left and no events, the waits are 200, 200 and about 50 ms, with a look
            // at stopping_ before each.
            int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 200)));
            // A hangup or socket error also counts as ready; the caller's next read or write then
            // reports it.
            if (ready > 0)
                return true;
            // An interrupting signal only starts another round towards the same deadline.
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    // The peer has closed its side: whatever is written now is never read.
    bool peerGone() const {
        // POLLRDHUP also reports a peer that shut down only its sending side. The zero timeout
        // makes this a probe, not a wait.
        pollfd p{fd_, POLLRDHUP, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

    int fd_;
    SSL* ssl_;
    const ConnectionLimits& limits_;
    std::function<bool()> stopping_;
    // Already past until startRequest sets it, so no read waits before a request has begun.
    Clock::time_point readDeadline_ = Clock::now();
};

std::string peerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    std::string ip;
    int port = 0;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        addressOf(address, ip, port);
    return ip;
}

// Serves one connection's requests until it closes, idles out or breaks a limit.
template <class Process>
void serveConnection(int fd, SSL* ssl, ConnectionGuard guard, std::function<bool()> stopping,
                     Process process) {
    // Kept for the final leave, because getpeername can fail once the peer is gone and the count
    // must be given back under the same key.
    std::string address = peerAddress(fd);
    // A refused address was not counted, so this path must not call leave.
    if (!guard.addresses.enter(address))
        return;
    // Blocking calls would ignore the deadlines; now they return at once and wait() does the
    // waiting.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    DeadlineStream stream(fd, ssl, guard.limits, std::move(stopping));
    if (!ssl || stream.handshake()) {
        for (int i = 0; i < guard.limits.requestsPerConnection && stream.nextRequest(); ++i) {
            // process_request sets this when the connection has to end after the answer.
            bool closed = false;
            // The second argument is true for the last request allowed, the 100th by default, so
            // that httplib can announce the close in its answer.
            if (!process(stream, i + 1 == guard.limits.requestsPerConnection, closed) || closed)
                break;
        }
        // Not reached after a failed handshake, when there is no session to end.
        if (ssl)
            SSL_shutdown(ssl);
    }
    guard.addresses.leave(address);
}

void closeSocket(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

} // namespace

bool AddressCounter::enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    // A new address starts with a count of 0. With a limit of 256 the 256th connection enters and
    // the 257th is refused.
    size_t& count = open_[address];
    if (count >= limit_)
        return false;
    ++count;
    return true;
}

void AddressCounter::leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    // Needs a successful enter before it, since the unsigned count would wrap below 0. Erasing at
    // 0 keeps the map from growing with every address ever seen.
    if (--open_[address] == 0)
        open_.erase(address);
}

GuardedServer::GuardedServer(ConnectionGuard guard) : guard_(guard) {
    // httplib calls this when it starts listening and deletes the queue itself afterwards.
    new_task_queue = [threads = guard.limits.threads] { return new ConnectionThreads(threads); };
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    // svr_sock_ becomes invalid when the server is stopped, which ends the waits of open
    // connections.
    serveConnection(
        sock, nullptr, guard_, [this] { return svr_sock_ == INVALID_SOCKET; },
        [this](httplib::Stream& stream, bool last, bool& closed) {
            return process_request(stream, last, closed, nullptr);
        });
    closeSocket(sock);
    return true;
}

GuardedSecureServer::GuardedSecureServer(const char* certFile, const char* keyFile,
                                         ConnectionGuard guard)
    : httplib::SSLServer(certFile, keyFile), guard_(guard) {
    new_task_queue = [threads = guard.limits.threads] { return new ConnectionThreads(threads); };
}

bool GuardedSecureServer::process_and_close_socket(socket_t sock) {
    SSL* ssl = SSL_new(ssl_context());
    if (ssl && SSL_set_fd(ssl, sock) == 1)
        serveConnection(
            sock, ssl, guard_, [this] { return svr_sock_ == INVALID_SOCKET; },
            [this, ssl](httplib::Stream& stream, bool last, bool& closed) {
                // Puts the connection's TLS object into the request, where handlers can reach it.
                return process_request(stream, last, closed,
                                       [ssl](httplib::Request& r) { r.ssl = ssl; });
            });
    // SSL_free accepts null, so a failed SSL_new takes this path too. It does not close the
    // socket, which SSL_set_fd leaves to us.
    SSL_free(ssl);
    closeSocket(sock);
    return true;
}
