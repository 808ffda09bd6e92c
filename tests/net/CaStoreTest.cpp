#include "NetFixture.h"

#include "net/HttpRequest.h"

#include <memory>

// The trusted CAs are parsed once per bundle and shared: each request must still verify against
// its own bundle, whichever bundle was used first.
TEST_F(NetTest, EachTrustSettingVerifiesAgainstItsOwnCas) {
    TestCa other("other pelmix test CA");
    TestIdentity otherIdentity = other.issue("IP:127.0.0.1,DNS:localhost");
    TestHttpServer otherServer(otherIdentity);
    const auto ours = std::make_shared<const std::string>(ca_.certPem());
    const auto theirs = std::make_shared<const std::string>(other.certPem());
    const auto both = std::make_shared<const std::string>(ca_.certPem() + other.certPem());
    // The same bundle made again, as a second --ca-file of the same file would be.
    const auto oursAgain = std::make_shared<const std::string>(ca_.certPem());

    struct Case {
        const char* name;
        std::shared_ptr<const std::string> trust;
        int port;
        unsigned error;
    } cases[] = {
        {"ours, at our server", ours, https_.port(), 0},
        {"ours, at theirs", ours, otherServer.port(), 12045},
        {"theirs, at our server", theirs, https_.port(), 12045},
        {"theirs, at theirs", theirs, otherServer.port(), 0},
        {"both, at our server", both, https_.port(), 0},
        {"both, at theirs", both, otherServer.port(), 0},
        {"ours again, at theirs", oursAgain, otherServer.port(), 12045},
        {"ours again, at our server", oursAgain, https_.port(), 0},
        // No trust setting: the system's CAs, which know neither test CA.
        {"the system's, at our server", nullptr, https_.port(), 12045},
        {"the system's, at theirs", nullptr, otherServer.port(), 12045},
        {"ours after the system's, at our server", ours, https_.port(), 0},
    };
    for (const Case& c : cases) {
        HttpRequestOptions options;
        options.get = true;
        options.secure = true;
        options.host = "127.0.0.1";
        options.port = static_cast<unsigned>(c.port);
        options.path = "/echo";
        options.trustedCas = c.trust;
        HttpRequest request;
        const HttpResponse response = request.perform(options);
        EXPECT_EQ(response.error, c.error) << c.name;
        EXPECT_EQ(response.body, c.error == 0 ? "secure" : "") << c.name;
    }
}
