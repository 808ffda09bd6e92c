#pragma once

#include <httplib.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

// One answer of the service: HTTP status, body and, when it parses, the XML document.
struct Reply {
    int status = 0;
    std::string body;
    bool transportFailed = false;
    bool parsed = false;
    pugi::xml_document doc;

    pugi::xml_node response() const { return doc.child("Response"); }
    std::string rc() const { return response().attribute("rc").value(); }
    // The first element of that name anywhere in the answer.
    pugi::xml_node find(const char* name) const;
    std::string resultText() const;
};

// A zupd started for one test: its own data folder, free ports, a short report delay.
class Zupd {
public:
    explicit Zupd(std::vector<std::string> serveOptions = {}, bool seed = true);
    ~Zupd();
    Zupd(const Zupd&) = delete;
    Zupd& operator=(const Zupd&) = delete;

    // Kills zupd at once (SIGKILL); start serves the same data again on new ports.
    void crash();
    void start();
    // Stops the service as a shutdown would; startAgain serves the same data on the same ports.
    void stop();
    void startAgain();

    // Runs `zupd admin` on the same data with input on its standard input; returns its standard
    // output, fails the test on error.
    std::string admin(const std::vector<std::string>& args, const std::string& input = "");

    Reply post(const std::string& path, const std::string& body, bool secure = false);
    Reply get(const std::string& path, bool secure = false);

    // Logs in with a password over HTTPS and returns the session key (empty on failure).
    std::string login(const std::string& cn, const std::string& password);

    int httpPort() const { return httpPort_; }
    int httpsPort() const { return httpsPort_; }
    const std::string& caFile() const { return caFile_; }
    const std::string& dataDir() const { return dataDir_; }
    int pid() const { return pid_; }

private:
    void seedDemo();
    Reply send(const std::string& method, const std::string& path, const std::string& body,
               bool secure);
    void serve(int httpPort, int httpsPort);

    std::vector<std::string> serveOptions_;
    std::string dataDir_;
    int pid_ = -1;
    int lifeline_ = -1; // zupd's standard input: closing it stops zupd
    int httpPort_ = 0;
    int httpsPort_ = 0;
    std::string caFile_;
};

// Runs a program with arguments and input on its standard input; returns its exit code and
// standard output.
struct RunResult {
    int exitCode = -1;
    std::string output;
};
RunResult runProgram(const std::vector<std::string>& args, const std::string& input = "");

std::string formEncode(const std::string& text);
// The fields that name a session in a request: "cn=...&skey=...".
std::string sessionOf(const std::string& cn, const std::string& skey);

// Demo data of `zupd admin seed-demo`.
namespace demo {
inline const std::string ann = "ann@zup.test";
inline const std::string annPassword = "ann-demo-1";
inline const std::string annNumber = "27821110001";
inline const std::string ben = "ben@zup.test";
inline const std::string benPassword = "ben-demo-1";
inline const std::string benNumber = "27821110002";
inline const std::string echoNumber = "27820000001";
} // namespace demo
