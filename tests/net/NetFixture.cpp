#include "NetFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

NetTest::NetTest() {
    // The tests choose their own proxies.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        unsetenv(name);
    char pattern[] = "/tmp/pelmix-net-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::string caFile = dir_ + "/ca.pem";
    std::ofstream(caFile) << ca_.certPem();
    String error;
    if (!endpoint_.setExtraCaFile(caFile.c_str(), error))
        ADD_FAILURE() << error.text();
    endpoint_.plainPort = static_cast<unsigned>(http_.port());
    endpoint_.securePort = static_cast<unsigned>(https_.port());
    // Each test chooses the scheme of its requests.
    endpoint_.allowPlainHttp = true;
    network_.force(true);
    context_.errorReporter = &errors_;
    context_.credentialsPrompt = &prompt_;
}

NetTest::~NetTest() {
    std::filesystem::remove_all(dir_);
}

void NetTest::run(RequestWorker& worker, const std::string& url, int verbFlag, const String& body,
                  int secure, int showErrors) {
    // Counts taken before the start make the waits relative, so a test may call run() repeatedly
    // on one window.
    int before = window_.count(MSG_REQUEST_DONE);
    Posted ended{MSG_REQUEST_COUNT, -1, 0};
    int endedBefore = window_.countPost(ended);
    Posted offline{MSG_NETWORK_STATE, -1, 0};
    int offlineBefore = window_.countPost(offline);
    worker.start(url.c_str(), &window_, MSG_REQUEST_DONE, 7, verbFlag, body, secure, showErrors);
    ASSERT_TRUE(window_.waitFor(MSG_REQUEST_DONE, before + 1)) << url;
    EXPECT_FALSE(worker.busy());
    // The count's -1 follows the completion.
    ASSERT_TRUE(window_.waitForPost(ended, endedBefore + 1)) << url;
    // A failure other than 12005 posts the network state last; waiting here keeps it out of the
    // next case's posts.
    if (worker.failed() && worker.errorCode() != 12005) {
        ASSERT_TRUE(window_.waitForPost(offline, offlineBefore + 1)) << url;
    }
}

std::string NetTest::urlOf(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<unsigned> NetTest::messagesPosted() const {
    std::vector<unsigned> messages;
    for (const Posted& p : window_.posts())
        messages.push_back(p.message);
    return messages;
}
