/*
 * Runs the real service as a child process for each test and talks to it over HTTP and HTTPS. The
 * constructor makes a temporary data folder, fills it with the demo accounts if asked, and starts
 * the service, which reports its ports and certificate file on standard output. Requests then pass
 * through send, which turns the answer into a Reply with parsed XML, while admin runs the same
 * program a second time on the same folder. The destructor stops the service before it removes the
 * folder, since the service's log lies there.
 */
#include "Zupd.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The pointers lead into the strings of args, which must outlive the list and stay unchanged while
// it is used. The null at the end is how exec functions find the end of the arguments.
std::vector<char*> argv(std::vector<std::string>& args) {
    std::vector<char*> out;
    for (auto& a : args)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// Starts a program with its standard output on a pipe; returns the pid and the read end.
// stdinFd, when given, becomes the program's standard input; stderrPath its standard error.
std::pair<int, int> spawnWithPipe(std::vector<std::string> args, int stdinFd = -1,
                                  const std::string& stderrPath = "") {
    int fds[2];
    // Close-on-exec keeps these descriptors out of other programs started meanwhile. A stray copy
    // of the write end would keep the reader from ever seeing the end of the output.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 does not inherit close-on-exec, so descriptor 1 stays open in the
    // program while the original pair closes.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (stdinFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    if (!stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    auto list = argv(args);
    if (posix_spawn(&pid, list[0], &actions, nullptr, list.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or reading from the pipe would not end when the
    // program exits.
    close(fds[1]);
    return {pid, fds[0]};
}

// Reads byte by byte so that nothing after the line break is taken from the pipe; serve calls this
// twice in a row for two lines. At the end of the output it returns what it has, perhaps nothing.
std::string readLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

// Searches the whole document and gives the first element of that name. With no match the node is
// empty, and reading attributes from it yields empty text, so callers can chain without checking.
pugi::xml_node Reply::find(const char* name) const {
    return doc.find_node([name](pugi::xml_node n) { return std::string(n.name()) == name; });
}

std::string Reply::resultText() const {
    return find("Result").attribute("description").value();
}

// The result keeps its default values if the program could not be started or its input not
// written. An exit code of -1 after a run means that a signal ended the program.
RunResult runProgram(const std::vector<std::string>& args, const std::string& input) {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return {};
    auto [pid, fd] = spawnWithPipe(args, in[0]);
    close(in[0]);
    // Small inputs only: the pipe holds them whole before the program reads.
    bool written = write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    // Closing the write end is what tells the program that its input is complete.
    close(in[1]);
    RunResult result;
    if (pid < 0 || !written)
        return result;
    char buffer[4096];
    ssize_t n;
    // The output is read to its end before waitpid. The other way round, a program that writes
    // more than the pipe holds would block and never exit.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

Zupd::Zupd(std::vector<std::string> serveOptions, bool seed)
    : serveOptions_(std::move(serveOptions)) {
    std::string pattern = std::filesystem::temp_directory_path() / "zupd-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    dataDir_ = pattern;
    // The accounts must be in the folder before the service starts on it.
    if (seed)
        seedDemo();
    start();
}

// Port 0 leaves the choice of free ports to the system, so tests can run side by side; serve
// stores the ports the service reports.
void Zupd::start() {
    serve(0, 0);
}

// Meant to follow stop or crash. It reuses the ports and the data folder, so addresses and keys a
// test already holds can be tried against the new process.
void Zupd::startAgain() {
    serve(httpPort_, httpsPort_);
}

void Zupd::serve(int httpPort, int httpsPort) {
    std::vector<std::string> args = {ZUPD_PATH,        "serve",
                                     "--data",         dataDir_,
                                     "--http-port",    std::to_string(httpPort),
                                     "--https-port",   std::to_string(httpsPort),
                                     "--report-delay", "150",
                                     "--pay-delay",    "150"};
    args.insert(args.end(), serveOptions_.begin(), serveOptions_.end());
    // The service gets the read end as its standard input, and nothing is ever written to it. When
    // the test process ends, even by a crash, the system closes the other end and the service sees
    // the end of its input.
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    lifeline_ = lifeline[1];
    // zupd's own errors (sanitizer reports included) go to a log that a failing test prints.
    auto [pid, fd] = spawnWithPipe(args, lifeline[0], dataDir_ + "/zupd.log");
    close(lifeline[0]);
    pid_ = pid;
    if (pid_ < 0)
        throw std::runtime_error("cannot start zupd");
    // These reads wait until the service has printed both lines or has gone, so no request is sent
    // before the ports are known. A service that fails at once gives empty lines and ends in the
    // exception below.
    std::string ports = readLine(fd);
    std::string ca = readLine(fd);
    close(fd);
    if (std::sscanf(ports.c_str(), "http_port=%d https_port=%d", &httpPort_, &httpsPort_) != 2 ||
        ca.rfind("ca_file=", 0) != 0)
        throw std::runtime_error("zupd did not start: " + ports);
    // 8 is the length of "ca_file=", so "ca_file=/tmp/ca.pem" leaves "/tmp/ca.pem".
    caFile_ = ca.substr(8);
}

// SIGKILL cannot be caught, so the service gets no chance to finish its work or tidy its data.
// With pid_ at -1 a later stop sends no signal, and startAgain can bring the service back on the
// same folder.
void Zupd::crash() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    close(lifeline_);
    lifeline_ = -1;
}

Zupd::~Zupd() {
    stop();
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

// May be called again, or after crash: with pid_ at -1 and lifeline_ at -1 it does nothing.
void Zupd::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(clean) << "zupd did not stop cleanly";
        // A clean stop is treated as unclean if the test has already failed, only so that the log
        // gets printed.
        if (clean && ::testing::Test::HasFailure())
            clean = false;
        if (!clean) {
            std::ifstream log(dataDir_ + "/zupd.log");
            std::cerr << "zupd.log:\n" << log.rdbuf();
        }
    }
    pid_ = -1;
    if (lifeline_ >= 0)
        close(lifeline_);
    lifeline_ = -1;
}

void Zupd::seedDemo() {
    // The demo accounts' password hashes are slow on purpose: CTest seeds a template folder once
    // per run and every service starts from a copy of it.
    namespace fs = std::filesystem;
    const fs::path seeded = ZUPD_SEEDED_DIR;
    std::error_code missing;
    if (fs::exists(seeded / "zupd.db", missing))
        fs::copy(seeded, dataDir_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    else
        admin({"seed-demo"});
}

// A failing command marks the test as failed but does not stop it; the output is returned all the
// same. It works on the data folder directly, also while the service is running.
std::string Zupd::admin(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> full = {ZUPD_PATH, "admin", "--data", dataDir_};
    full.insert(full.end(), args.begin(), args.end());
    RunResult result = runProgram(full, input);
    EXPECT_EQ(result.exitCode, 0) << "zupd admin " << (args.empty() ? "" : args[0]);
    return result.output;
}

Reply Zupd::send(const std::string& method, const std::string& path, const std::string& body,
                 bool secure) {
    Reply reply;
    // Starts out as an error, so the check after the request holds even if no answer was ever
    // assigned.
    httplib::Result result{nullptr, httplib::Error::Unknown};
    // SSLClient derives from ClientImpl, so one function serves both kinds of connection.
    auto run = [&](httplib::ClientImpl& client) {
        client.set_read_timeout(20, 0);
        if (method == "GET")
            result = client.Get(path.c_str());
        else
            result = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    };
    if (secure) {
        httplib::SSLClient client("127.0.0.1", httpsPort_);
        // The certificate is checked against the authority file the service named at its start, so
        // a secure request also tests the service's certificate.
        client.set_ca_cert_path(caFile_.c_str());
        client.enable_server_certificate_verification(true);
        run(client);
    } else {
        httplib::ClientImpl client("127.0.0.1", httpPort_);
        run(client);
    }
    // No answer at all is reported through transportFailed, with the body left empty, and does not
    // throw.
    if (!result) {
        reply.transportFailed = true;
        return reply;
    }
    reply.status = result->status;
    reply.body = result->body;
    // A body counts as parsed only if the XML is well formed and holds at least one node.
    reply.parsed =
        static_cast<bool>(reply.doc.load_string(reply.body.c_str())) && reply.doc.first_child();
    return reply;
}

Reply Zupd::post(const std::string& path, const std::string& body, bool secure) {
    return send("POST", path, body, secure);
}

Reply Zupd::get(const std::string& path, bool secure) {
    return send("GET", path, "", secure);
}

// Returns the session key, or empty text if the login was refused; tests rely on that to check
// whether a password still works. It always uses the secure port.
std::string Zupd::login(const std::string& cn, const std::string& password) {
    Reply r =
        post("/app/session.asp",
             "cn=" + formEncode(cn) + "&passwd=" + formEncode(password) + "&av=2.2.5.1&d1v=1.0.0.1",
             true);
    return r.find("session").attribute("skey").value();
}

std::string formEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte such as 0xC3 must give the indexes 12 and 3, hence %C3,
    // where a negative char would index outside the table. A space becomes %20, not a plus sign.
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The text has no ampersand at either end, so it can serve as a query or a body, and callers add
// further fields with a leading one.
std::string sessionOf(const std::string& cn, const std::string& skey) {
    return "cn=" + formEncode(cn) + "&skey=" + skey;
}
