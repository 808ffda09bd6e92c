#include "core/FormEncode.h"
#include "net/CurlErrorMap.h"
#include "net/EndpointSettings.h"
#include "net/HttpRequest.h"
#include "net/InternetErrors.h"
#include "net/RequestWorker.h"
#include "platform/OsVersion.h"

#include <cerrno>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <map>
#include <openssl/x509_vfy.h>
#include <string_view>

// Encoding works on single bytes with uppercase hex digits, so a lone \xE9 that is not valid UTF-8
// is encoded too. The tilde is encoded although URL rules count it as unreserved, and a space
// becomes %20, not a plus sign.
TEST(FormEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"~", "%7E"},
        {"\xE9", "%E9"},
        {"x-y_z.1", "x-y_z.1"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"}, // é€ in UTF-8, byte by byte
        {"+/?%", "%2B%2F%3F%25"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formEncode(c.text), c.want) << c.text;
}

// The wanted values are four times the elapsed time, at least 10: 20 gives 80, 2 gives 10, and so
// does a negative time. Two cases keep the old timeout instead: 6 of 30 stays at 30 and 10 of 60
// stays at 60, although four times would be 24 and 40.
TEST(RequestWorkerTimeout, AdaptsToTheElapsedTime) {
    struct Case {
        unsigned timeout;
        long elapsed;
        unsigned want;
    } cases[] = {
        {30, 0, 10},  {30, 20, 80}, {30, 6, 30}, {30, 2, 10},
        {30, -5, 10}, {30, 8, 32},  {60, 9, 36}, {60, 10, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestWorker::adaptedTimeout(c.timeout, c.elapsed), c.want)
            << c.timeout << " after " << c.elapsed;
    }
}

TEST(RequestWorkerUrl, SplitsHostFromPathWithQuery) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
    } cases[] = {
        {"http://zup.example/app/session.asp", "zup.example", "/app/session.asp"},
        {"https://zup.example/app/poll.asp?cn=a%40b&skey=1", "zup.example",
         "/app/poll.asp?cn=a%40b&skey=1"},
        {"zup.example:8080/x?y=/z", "zup.example:8080", "/x?y=/z"},
        {"http://https://h/p", "h", "/p"}, // both prefixes go, in that order
        {"https://http://h/p", "http:", "//h/p"},
        {"zup.example", "zup.example", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        auto [host, path] = RequestWorker::splitUrl(c.url);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
    }
}

// The default port is used only when the host names none. A port that is not a number or is too
// large gives 0, which urlFor refuses. Colons inside the brackets of an IPv6 address do not start
// a port.
TEST(RequestWorkerUrl, HostMayCarryItsOwnPort) {
    struct Case {
        const char* host;
        const char* name;
        unsigned port;
    } cases[] = {
        {"zup.example", "zup.example", 80},
        {"zup.example:8443", "zup.example", 8443},
        {"127.0.0.1:0", "127.0.0.1", 0},
        {"h:99999", "h", 0},
        {"h:x", "h", 0},
        {"[::1]:81", "[::1]", 81},
        {"[::1]", "[::1]", 80},
    };
    for (const Case& c : cases) {
        auto [name, port] = RequestWorker::splitHostPort(c.host, 80);
        EXPECT_EQ(name, c.name) << c.host;
        EXPECT_EQ(port, c.port) << c.host;
    }
}

// An existing %20 is kept and not encoded a second time, and an empty path becomes "/". An empty
// result means refusal: no host, port 0, or a host with "@" or "/", which would shift where the
// host begins or ends in the joined URL.
TEST(HttpRequestUrl, EncodesUnsafePathBytesAndRefusesBadHosts) {
    struct Case {
        const char* host;
        unsigned port;
        bool secure;
        const char* path;
        const char* want;
    } cases[] = {
        {"h", 80, false, "/app/down/ver 1.1/modules/m", "http://h:80/app/down/ver%201.1/modules/m"},
        {"h", 443, true, "/a?b=%20&c=d", "https://h:443/a?b=%20&c=d"},
        {"h", 8080, false, "", "http://h:8080/"},
        {"[::1]", 81, false, "/\xE9", "http://[::1]:81/%E9"},
        {"", 80, false, "/", ""},
        {"h", 0, false, "/", ""},
        {"user@h", 80, false, "/", ""},
        {"h/x", 80, false, "/", ""},
    };
    for (const Case& c : cases) {
        HttpRequestOptions o;
        o.host = c.host;
        o.port = c.port;
        o.secure = c.secure;
        o.path = c.path;
        EXPECT_EQ(HttpRequest::urlFor(o), c.want) << c.host << c.path;
    }
}

// Codes without a text of their own share one answer. Among them are 12045 and 12157, which
// internetErrorFor can return.
TEST(InternetErrors, TextsAndTheUndocumentedRest) {
    EXPECT_EQ(internetErrorText(12002), "the request has timed out");
    EXPECT_EQ(internetErrorText(12005), "the url could not be retrieved\r\ninvalid url");
    EXPECT_EQ(internetErrorText(12001), "no more handles could be created");
    EXPECT_EQ(internetErrorText(12156), "redirect failed");
    for (unsigned code : {0u, 12034u, 12035u, 12044u, 12045u, 12157u, 99999u})
        EXPECT_EQ(internetErrorText(code), "undocumented wininet error") << code;
    EXPECT_EQ(commsErrorText(12029), "comms error\r\ncould not connect to server");
}

// The curl result alone is often too coarse, so other fields refine it. CURLE_RECV_ERROR gives
// 12031 with ECONNRESET, 12030 with EPIPE, 12015 when the proxy answered 407 and 12029 when it
// answered 403. A failed peer check is split further by the certificate result.
TEST(CurlErrorMap, EveryResultGetsTheCodeThatMeansTheSame) {
    struct Case {
        CURLcode result;
        long verify;
        long osErrno;
        // The proxy's HTTP status for the tunnel request, with 0 for the cases that have none.
        long connect;
        unsigned want;
    } cases[] = {
        {CURLE_OK, 0, 0, 0, 0},
        {CURLE_OPERATION_TIMEDOUT, 0, 0, 0, 12002},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 0, 0, 12007},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, 0, 0, 12007},
        {CURLE_COULDNT_CONNECT, 0, ECONNREFUSED, 0, 12029},
        {CURLE_RECV_ERROR, 0, ECONNRESET, 0, 12031},
        {CURLE_SEND_ERROR, 0, ECONNRESET, 0, 12031},
        {CURLE_RECV_ERROR, 0, EPIPE, 0, 12030},
        {CURLE_PARTIAL_FILE, 0, 0, 0, 12030},
        {CURLE_GOT_NOTHING, 0, 0, 0, 12152},
        {CURLE_WEIRD_SERVER_REPLY, 0, 0, 0, 12152},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, 0, 0, 12037},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, 0, 0, 12037},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, 0, 0, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNSPECIFIED, 0, 0, 12038},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 0, 0, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 0, 0, 12045},
        {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_REVOKED, 0, 0, 12169},
        {CURLE_SSL_CONNECT_ERROR, 0, 0, 0, 12157},
        {CURLE_URL_MALFORMAT, 0, 0, 0, 12005},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, 0, 0, 12006},
        {CURLE_ABORTED_BY_CALLBACK, 0, 0, 0, 12017},
        {CURLE_TOO_MANY_REDIRECTS, 0, 0, 0, 12156},
        {CURLE_LOGIN_DENIED, 0, 0, 0, 12015},
        {CURLE_OUT_OF_MEMORY, 0, 0, 0, 12004},
        {CURLE_WRITE_ERROR, 0, 0, 0, 12004},
        {CURLE_RECV_ERROR, 0, 0, 407, 12015}, // proxy wants credentials for the tunnel
        {CURLE_RECV_ERROR, 0, 0, 403, 12029}, // proxy refused the tunnel
    };
    for (const Case& c : cases) {
        CurlOutcome o;
        o.result = c.result;
        o.verifyResult = c.verify;
        o.osErrno = c.osErrno;
        o.connectCode = c.connect;
        EXPECT_EQ(internetErrorFor(o), c.want) << curl_easy_strerror(c.result);
    }
}

// Builds are matched by ranges, and the cases sit on their edges: 950 is "95", 951 to 1080 is
// "95SP1", 1081 starts "95OSR2", and 900 is too low for a name. Windows 9x can carry its version
// in the high half of the build, so 0x04000000 + 2222 must still give "98SE". The family counts
// before the version: 5.1 is "XP" for NT but "dunno" for an unknown family.
TEST(OsToken, WindowsTableLinuxAndUnknown) {
    using F = OsVersion::Family;
    struct Case {
        OsVersion v;
        const char* want;
    } cases[] = {
        {{F::Windows9x, 4, 0, 950}, "95"},      {{F::Windows9x, 4, 0, 951}, "95SP1"},
        {{F::Windows9x, 4, 0, 1080}, "95SP1"},  {{F::Windows9x, 4, 0, 1081}, "95OSR2"},
        {{F::Windows9x, 4, 0, 900}, "dunno"},   {{F::Windows9x, 4, 10, 1998}, "98"},
        {{F::Windows9x, 4, 10, 1999}, "98SP1"}, {{F::Windows9x, 4, 10, 2182}, "98SP1"},
        {{F::Windows9x, 4, 10, 2183}, "98SE"},  {{F::Windows9x, 4, 10, 0x04000000 + 2222}, "98SE"},
        {{F::Windows9x, 4, 90, 3000}, "ME"},    {{F::WindowsNt, 3, 51, 1057}, "NT3.51"},
        {{F::WindowsNt, 4, 0, 1381}, "NT4"},    {{F::WindowsNt, 5, 0, 2195}, "2k"},
        {{F::WindowsNt, 5, 1, 2600}, "XP"},     {{F::WindowsNt, 6, 0, 6000}, "dunno"},
        {{F::WindowsCe, 3, 0, 0}, "CE"},        {{F::Linux, 6, 1, 0}, "Linux6.1"},
        {{F::Unknown, 5, 1, 0}, "dunno"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(osTokenFor(c.v), c.want) << c.want;
    // This one asks the running system, so it holds on a Linux host.
    EXPECT_TRUE(RequestWorker::osToken().view().starts_with("Linux"));
}

TEST(EndpointSettings, EnvironmentThenCommandLine) {
    std::map<std::string, std::string> env = {{"PELMIX_HOME_HOST", "env.example"},
                                              {"PELMIX_HTTP_PORT", "8080"},
                                              {"PELMIX_HTTPS_PORT", "8443"}};
    // Null stands for an unset variable. The returned pointer belongs to the map, which outlives
    // the load.
    auto lookup = [&](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EndpointSettings s;
    String error;
    // An option may carry its value after "=" or as the next argument. The program name and
    // "<prm>" are passed over without an error. The command line wins where both sources name a
    // value, so 9080 replaces 8080, while the HTTPS port stays at the environment's 8443.
    ASSERT_TRUE(s.load({"pelmix", "--http-port=9080", "<prm>", "--home-host", "cli.example"},
                       lookup, error))
        << error.text();
    EXPECT_EQ(s.homeHost, "cli.example");
    EXPECT_EQ(s.portFor(false), 9080u);
    EXPECT_EQ(s.portFor(true), 8443u);
    // Neither source named a CA file.
    EXPECT_EQ(s.trustedCas(), nullptr);

    EndpointSettings defaults;
    ASSERT_TRUE(defaults.load(
        {}, [](const char*) -> const char* { return nullptr; }, error));
    EXPECT_EQ(defaults.portFor(false), 80u);
    EXPECT_EQ(defaults.portFor(true), 443u);
}

// The page follows the home host and the HTTPS port, and 443 is left out of the address. A port
// written with the host is used as it stands. An address named by PELMIX_SEAL_URL is returned
// unchanged.
TEST(EndpointSettings, TheSealPageIsTheHomeHostsUnlessNamed) {
    auto none = [](const char*) -> const char* { return nullptr; };
    String error;
    EndpointSettings s;
    ASSERT_TRUE(s.load({}, none, error));
    EXPECT_EQ(s.sealVerificationUrl(), "https://127.0.0.1/seal.asp");
    ASSERT_TRUE(s.load({"--https-port=8443"}, none, error));
    EXPECT_EQ(s.sealVerificationUrl(), "https://127.0.0.1:8443/seal.asp");
    ASSERT_TRUE(s.load({"--home-host=zup.example:9443"}, none, error));
    EXPECT_EQ(s.sealVerificationUrl(), "https://zup.example:9443/seal.asp");
    auto named = [](const char* name) -> const char* {
        return std::string_view(name) == "PELMIX_SEAL_URL" ? "https://seal.example/v?s=1" : nullptr;
    };
    ASSERT_TRUE(s.load({}, named, error));
    EXPECT_EQ(s.sealVerificationUrl(), "https://seal.example/v?s=1");
}

TEST(EndpointSettings, PlainHttpIsAllowedOnlyWhenAskedFor) {
    struct Case {
        std::vector<std::string> args;
        const char* variable; // PELMIX_ALLOW_PLAIN_HTTP, or null when unset
        bool loads;
        bool allowed;
    } cases[] = {
        {{}, nullptr, true, false},
        {{"--allow-plain-http"}, nullptr, true, true},
        {{}, "1", true, true},
        {{}, "0", true, false},
        {{}, "", true, false},
        {{"--allow-plain-http"}, "0", true, true}, // the command line wins
        {{}, "yes", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "unset");
        auto env = [&](const char* name) -> const char* {
            return std::string_view(name) == "PELMIX_ALLOW_PLAIN_HTTP" ? c.variable : nullptr;
        };
        EndpointSettings s;
        String error;
        EXPECT_EQ(s.load(c.args, env, error), c.loads) << error.text();
        EXPECT_EQ(error.isEmpty(), c.loads) << error.text();
        EXPECT_EQ(s.allowPlainHttp, c.allowed);
        EXPECT_EQ(s.sendsOverTls(false), !c.allowed);
        EXPECT_TRUE(s.sendsOverTls(true));
    }
    EXPECT_EQ(EndpointSettings::optionLength("--allow-plain-http"), 1);
}

// Ports run from 1 to 65535 with nothing after the digits. An option at the end without its value,
// an empty host and a CA file that is missing or holds no certificate are refused as well.
TEST(EndpointSettings, BadValuesAreRefusedWithAMessage) {
    auto none = [](const char*) -> const char* { return nullptr; };
    const std::vector<std::string> bad[] = {
        {"--http-port=0"},          {"--https-port=65536"}, {"--http-port=80x"},
        {"--https-port"},           {"--home-host="},       {"--ca-file=/nonexistent/ca.pem"},
        {"--ca-file", "/dev/null"},
    };
    for (const auto& args : bad) {
        EndpointSettings s;
        String error;
        EXPECT_FALSE(s.load(args, none, error)) << args[0];
        EXPECT_FALSE(error.isEmpty()) << args[0];
        // A refused value must not be half applied: after "80x" or 0 the default port is still in
        // force.
        EXPECT_EQ(s.portFor(false), 80u);
    }
}
