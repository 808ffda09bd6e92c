/*
 * Runs in-process servers on loopback for client tests. TestHttpServer registers its pages in
 * serve(), binds, and listens on its own thread; handlers append each request to received_ under
 * mutex_, and received() hands the test a copy. RawServer passes bare sockets to a handler
 * instead, one connection at a time. Both destructors first end the blocking loop and then join
 * the thread.
 */
#include "TestServers.h"

#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

std::string ReceivedRequest::header(const std::string& name) const {
    // For a repeated header this gives one of its values; a missing header and an empty one both
    // give an empty string.
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
    serve(false);
}

TestHttpServer::TestHttpServer(TestIdentity& identity)
    : server_(std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get())) {
    serve(true);
}

TestHttpServer::~TestHttpServer() {
    server_->stop();
    thread_.join();
}

std::string TestHttpServer::answerBody() {
    static const char kBytes[] = "<Response>\0<rc>0</rc>\xE9</Response>";
    // The array holds a zero byte inside the text, so the length is passed explicitly, less the
    // final terminator: 33 bytes. Built from the pointer alone, the string would stop after the 10
    // bytes of <Response>.
    return std::string(kBytes, sizeof kBytes - 1);
}

std::vector<ReceivedRequest> TestHttpServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void TestHttpServer::serve(bool secure) {
    auto record = [this](const httplib::Request& req) {
        ReceivedRequest r;
        r.method = req.method;
        r.version = req.version;
        r.target = req.target;
        r.body = req.body;
        for (const auto& [name, value] : req.headers)
            r.headers.emplace(name, value);
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(r));
    };
    // The handlers outlive serve(), so they capture record by value; a reference to the local
    // lambda would dangle.
    auto echo = [record, secure](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(secure ? "secure" : "plain", "text/plain");
    };
    auto answer = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(answerBody(), "text/xml");
    };
    auto status = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        // The route's pattern lets only digits through, so /status/503 gives 503 here.
        res.status = std::stoi(req.matches[1]);
        res.set_content("<html>page " + std::string(req.matches[1]) + "</html>", "text/html");
    };
    auto auth = [record](const httplib::Request& req, httplib::Response& res) {
        record(req);
        if (req.get_header_value("Authorization") == "Basic dXNlcjpzZWNyZXQ=") { // user:secret
            res.set_content("welcome", "text/plain");
            return;
        }
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"zup\"");
        res.set_content("<html>who are you</html>", "text/html");
    };
    for (const char* path : {"/echo.*", "/down/.*"}) {
        server_->Get(path, echo);
        server_->Post(path, echo);
    }
    server_->Get("/answer", answer);
    server_->Post("/answer", answer);
    server_->Get(R"(/status/(\d+))", status);
    server_->Post(R"(/status/(\d+))", status);
    server_->Get("/auth", auth);
    server_->Post("/auth", auth);
    // Binding happens before the thread starts, so port() is already final when the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("test server cannot bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost and the join would never return.
    while (!server_->is_running())
        std::this_thread::yield();
}

RawServer::RawServer(std::function<void(int)> handler) {
    listener_ = boundLoopbackSocket(port_);
    listen(listener_, 8);
    if (!handler)
        return; // connections wait in the backlog, unanswered
    thread_ = std::thread([this, handler = std::move(handler)] {
        for (;;) {
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            // The handler borrows fd and must not close it, since the loop does so next. While it
            // runs, further connections wait in the backlog.
            handler(fd);
            close(fd);
        }
    });
}

RawServer::~RawServer() {
    shutdown(listener_, SHUT_RDWR); // ends the accept
    // There is no thread when no handler was given. The listener is closed only after the join, so
    // its descriptor number can't be reused while accept may still be using it.
    if (thread_.joinable())
        thread_.join();
    close(listener_);
}

int refusedPort() {
    int port = 0;
    // The socket was bound but never listened, and closing it frees the port, so a connect there
    // is refused.
    close(boundLoopbackSocket(port));
    return port;
}

void readRequestHead(int fd) {
    std::string head;
    char c;
    // Reading single bytes leaves the body, if there is one, unread in the socket. End of stream
    // or an error also ends the loop.
    while (head.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1)
        head += c;
}
