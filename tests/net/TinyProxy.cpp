/*
 * Runs a real tinyproxy process for as long as one object lives. The constructor writes a
 * configuration file into the given directory, forks, execs the program and then tries the port
 * until a connection succeeds, so callers can use url() as soon as construction returns. The
 * destructor sends SIGTERM and reaps the child. pid_ links the two: a positive value means there
 * is a child to stop.
 */
#include "TinyProxy.h"

#include "TestServers.h"
#include "support/FileText.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

bool accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

} // namespace

TinyProxy::TinyProxy(const std::string& dir, const std::string& user, const std::string& password)
    : logPath_(dir + "/tinyproxy.log"), port_(refusedPort()) {
    std::string confPath = dir + "/tinyproxy.conf";
    {
        // The inner block closes the stream, so the whole configuration is on disk before the
        // child reads it.
        std::ofstream conf(confPath);
        conf << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
             << "Allow 127.0.0.1\nLogLevel Info\nLogFile \"" << logPath_ << "\"\n";
        if (!user.empty())
            conf << "BasicAuth " << user << " " << password << "\n";
    }
    const char* argv[] = {"tinyproxy", "-d", "-c", confPath.c_str(), nullptr};
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start tinyproxy");
    if (pid_ == 0) {
        // Ends with the test, even one that aborts, and keeps off the test's output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], const_cast<char**>(argv));
        // Reached when execvp fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(port_)) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. A match means it has ended and is reaped, so
        // pid_ is cleared and no longer names a process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("tinyproxy ended at start");
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("tinyproxy does not listen");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TinyProxy::~TinyProxy() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string TinyProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string TinyProxy::log() const {
    return fileText(logPath_);
}
