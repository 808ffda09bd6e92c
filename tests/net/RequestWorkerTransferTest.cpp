#include "NetFixture.h"

#include "core/TimeText.h"
#include "net/InternetErrors.h"
#include "support/Wait.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The completion that run() asks for: kind 7 in wParam and the worker's own address in lParam. It
// must therefore be built from the very worker that ran, while that worker still exists.
Posted done(const RequestWorker& worker) {
    return {MSG_REQUEST_DONE, 7, reinterpret_cast<std::intptr_t>(&worker)};
}

} // namespace

TEST_F(NetTest, PostBodyArrivesIntactWithTheFormHeaders) {
    RequestWorker worker(context_);
    // Already percent-encoded by the caller. The worker must pass it on untouched: encoding it
    // again would turn %40 into %2540.
    String body = "cn=a%40b.c&msg=hi%20there&x=%E9";
    run(worker, urlOf(http_.port(), "/echo"), 0, body);

    std::vector<ReceivedRequest> received = http_.received();
    ASSERT_EQ(received.size(), 1u);
    const ReceivedRequest& got = received[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.version, "HTTP/1.0");
    EXPECT_EQ(got.body, body.str());
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got.header("Accept"), "*/*");
    EXPECT_EQ(got.header("Pragma"), "no-cache");
    EXPECT_EQ(got.header("User-Agent"), formatted("pelmix/%s dll1/0.0.0.0 os/%s", kProgramVersion,
                                                  RequestWorker::osToken().text())
                                            .str());
    EXPECT_EQ(worker.failed(), 0);
    EXPECT_STREQ(worker.answer(), "plain");
}

TEST_F(NetTest, GetQueryArrivesIntactAndTheAnswerHoldsExactlyItsBytes) {
    // Verb flag 1 makes this a GET, and the body given with it must not be sent.
    RequestWorker worker(context_);
    run(worker, urlOf(http_.port(), "/answer?cn=a%40b&skey=K%2B1&lbcmdt=2026-12-18%2009%3A00"), 1,
        "ignored=1");

    std::vector<ReceivedRequest> received = http_.received();
    ASSERT_EQ(received.size(), 1u);
    const ReceivedRequest& got = received[0];
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.target, "/answer?cn=a%40b&skey=K%2B1&lbcmdt=2026-12-18%2009%3A00");
    EXPECT_EQ(got.body, "");

    std::string want = TestHttpServer::answerBody();
    ASSERT_NE(worker.answer(), nullptr);
    ASSERT_EQ(worker.answerLength(), static_cast<int>(want.size()));
    // Compared by length and bytes, because a string comparison would stop at the first NUL byte.
    EXPECT_EQ(std::memcmp(worker.answer(), want.data(), want.size()), 0);
    // One NUL follows the counted bytes, so the answer can also be read as a C string;
    // answerLength() does not include it.
    EXPECT_EQ(worker.answer()[want.size()], '\0');
    EXPECT_EQ(worker.failed(), 0);
    EXPECT_EQ(worker.kind(), 7);

    worker.discardAnswer();
    EXPECT_EQ(worker.answer(), nullptr);
    EXPECT_EQ(worker.answerLength(), 0);
}

TEST_F(NetTest, ASpaceInThePathIsSentEncoded) {
    RequestWorker worker(context_);
    // The space becomes %20 while the slashes stay as they are.
    run(worker, urlOf(http_.port(), "/down/ver 1.1/modules/zupfollow.so"), 1);
    ASSERT_EQ(http_.received().size(), 1u);
    EXPECT_EQ(http_.received()[0].target, "/down/ver%201.1/modules/zupfollow.so");
}

TEST_F(NetTest, AnAnswerPostsCountNetworkStateCompletionInOrder) {
    RequestWorker worker(context_);
    run(worker, urlOf(http_.port(), "/echo"));

    std::vector<Posted> posts = window_.posts();
    ASSERT_EQ(posts.size(), 4u);
    EXPECT_EQ(posts[0], (Posted{MSG_REQUEST_COUNT, 1, 0}));
    EXPECT_EQ(posts[1].message, MSG_NETWORK_STATE);
    EXPECT_EQ(posts[1].wParam, 1);
    EXPECT_EQ(posts[1].lParam, worker.endTime() - worker.startTime());
    EXPECT_EQ(posts[2], done(worker));
    EXPECT_EQ(posts[3], (Posted{MSG_REQUEST_COUNT, -1, 0}));
    EXPECT_EQ(RequestWorker::fromLParam(posts[2].lParam), &worker);
    EXPECT_NE(worker.endTime(), 0);
    EXPECT_EQ(worker.timeout(), std::chrono::seconds(10)); // a quick answer shortens the timeout
}

TEST_F(NetTest, ErrorPagesAreOrdinaryAnswers) {
    for (int status : {404, 500}) {
        RequestWorker worker(context_);
        run(worker, urlOf(http_.port(), "/status/" + std::to_string(status)));
        EXPECT_EQ(worker.failed(), 0) << status;
        // The server's page is delivered whatever the status, so a requester cannot tell an error
        // page from failed() alone.
        EXPECT_STREQ(worker.answer(), ("<html>page " + std::to_string(status) + "</html>").c_str());
    }
    EXPECT_TRUE(errors_.texts().empty());
}

TEST_F(NetTest, TheSecureFlagNotTheSchemeChoosesPortAndTls) {
    // The answer tells which server was reached: plain or secure. The first case has an https
    // address with the flag off and must still arrive at the plain one; the last has no scheme at
    // all.
    struct Case {
        std::string url;
        int secure;
        const char* answer;
    } cases[] = {
        {"https://127.0.0.1/echo?a=1", 0, "plain"},
        {"https://127.0.0.1/echo?a=1", 1, "secure"},
        {"http://localhost/echo?a=1", 1, "secure"},
        {"127.0.0.1/echo?a=1", 0, "plain"},
    };
    for (const Case& c : cases) {
        RequestWorker worker(context_);
        run(worker, c.url, 1, "", c.secure);
        EXPECT_EQ(worker.failed(), 0) << c.url << " " << worker.errorText().text();
        EXPECT_FALSE(worker.neverSent()) << c.url;
        EXPECT_STREQ(worker.answer(), c.answer) << c.url << " secure " << c.secure;
        // The path keeps the query but neither scheme nor host.
        EXPECT_EQ(worker.path(), "/echo?a=1");
    }
    EXPECT_EQ(http_.received().back().target, "/echo?a=1");
    EXPECT_EQ(https_.received().back().target, "/echo?a=1");
}

TEST_F(NetTest, UnlessPlainHttpIsAllowedEveryRequestGoesOverTls) {
    const std::string plainPort = std::to_string(http_.port());
    const std::string securePort = std::to_string(https_.port());
    struct Case {
        bool plainAllowed;
        std::string url;
        int secure;
        const char* answer;
    } cases[] = {
        {false, "127.0.0.1/echo", 0, "secure"},
        // The plain port an address names is served over TLS on the secure one.
        {false, "127.0.0.1:" + plainPort + "/echo", 0, "secure"},
        {false, "127.0.0.1:" + plainPort + "/echo", 1, "secure"},
        {false, "127.0.0.1:" + securePort + "/echo", 0, "secure"},
        {false, "127.0.0.1/echo", 1, "secure"},
        {true, "127.0.0.1/echo", 0, "plain"},
        {true, "127.0.0.1:" + plainPort + "/echo", 0, "plain"},
        {true, "127.0.0.1/echo", 1, "secure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + (c.plainAllowed ? ", plain allowed" : "") +
                     (c.secure ? ", secure" : ""));
        endpoint_.allowPlainHttp = c.plainAllowed;
        RequestWorker worker(context_);
        run(worker, c.url, 0, "cn=a&skey=K", c.secure);
        EXPECT_EQ(worker.failed(), 0) << worker.errorText().text();
        EXPECT_STREQ(worker.answer(), c.answer);
        EXPECT_EQ(worker.secure(), c.secure) << "the requester's own choice";
    }
}

TEST_F(NetTest, TransportFailuresCarryTheirCodeAndShowTheirText) {
    TestIdentity wrongName = ca_.issue("DNS:other.example");
    TestIdentity expired = ca_.issue("IP:127.0.0.1,DNS:localhost", -10, -1);
    TestCa stranger("stranger CA");
    TestIdentity untrusted = stranger.issue("IP:127.0.0.1,DNS:localhost");
    TestHttpServer wrongNameServer(wrongName);
    TestHttpServer expiredServer(expired);
    TestHttpServer untrustedServer(untrusted);
    RawServer silent;
    RawServer resetting([](int fd) {
        readRequestHead(fd);
        const char head[] = "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n<Response>";
        EXPECT_GT(write(fd, head, sizeof head - 1), 0);
        linger abort{1, 0}; // the close resets the connection
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    });
    // An answer one byte over the 16 MiB the worker keeps, announced or not.
    constexpr std::size_t tooLarge = (std::size_t{16} << 20) + 1;
    RawServer announcedTooLarge([&](int fd) {
        readRequestHead(fd);
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(tooLarge) + "\r\n\r\n<Response>";
        EXPECT_GT(write(fd, head.data(), head.size()), 0);
    });
    RawServer unannouncedTooLarge([&](int fd) {
        readRequestHead(fd);
        const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
        EXPECT_GT(write(fd, head.data(), head.size()), 0);
        const std::string block(1 << 20, 'x');
        for (std::size_t sent = 0; sent < tooLarge;) {
            const ssize_t wrote = send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            if (wrote <= 0)
                break; // the client hung up once it had had enough
            sent += static_cast<std::size_t>(wrote);
        }
        // Closing with the request body unread would reset the connection, and the client
        // could lose the end of the answer: wait for the client to hang up instead.
        shutdown(fd, SHUT_WR);
        char rest[256];
        while (read(fd, rest, sizeof rest) > 0) {
        }
    });

    struct Case {
        const char* name;
        std::string url;
        int secure;
        unsigned code;
        bool neverSent; // the server cannot have acted on the request
        // Ample, so that a loaded machine's slow handshake is no timeout.
        std::chrono::seconds timeout{20};
    } cases[] = {
        {"refused", urlOf(refusedPort(), "/echo"), 0, 12029, true},
        // A label over 63 bytes fails in the resolver itself, with no name server asked.
        {"unresolvable", "http://" + std::string(64, 'a') + ".invalid/echo", 0, 12007, true},
        {"never answers", urlOf(silent.port(), "/echo"), 0, 12002, false, std::chrono::seconds(1)},
        {"reset mid-body", urlOf(resetting.port(), "/echo"), 0, 12031, false},
        {"other host's certificate", urlOf(wrongNameServer.port(), "/echo"), 1, 12038, true},
        {"expired certificate", urlOf(expiredServer.port(), "/echo"), 1, 12037, true},
        {"untrusted CA", urlOf(untrustedServer.port(), "/echo"), 1, 12045, true},
        {"answer over 16 MiB, announced", urlOf(announcedTooLarge.port(), "/echo"), 0, 12190,
         false},
        {"answer over 16 MiB, not announced", urlOf(unannouncedTooLarge.port(), "/echo"), 0, 12190,
         false},
    };
    for (const Case& c : cases) {
        window_.clear();
        RequestWorker worker(context_);
        worker.setTimeout(c.timeout);
        std::size_t shown = errors_.texts().size();
        run(worker, c.url, 0, "a=1", c.secure);

        EXPECT_EQ(worker.failed(), 1) << c.name;
        EXPECT_EQ(worker.answer(), nullptr) << c.name;
        EXPECT_EQ(worker.errorCode(), c.code) << c.name;
        EXPECT_EQ(worker.errorText(), commsErrorText(c.code)) << c.name;
        EXPECT_EQ(worker.neverSent(), c.neverSent) << c.name;
        ASSERT_EQ(errors_.texts().size(), shown + 1) << c.name;
        EXPECT_EQ(errors_.texts().back(), commsErrorText(c.code)) << c.name;
        EXPECT_EQ(window_.posts(), (std::vector<Posted>{{MSG_REQUEST_COUNT, 1, 0},
                                                        done(worker),
                                                        {MSG_REQUEST_COUNT, -1, 0},
                                                        {MSG_NETWORK_STATE, -1, 0}}))
            << c.name;
        EXPECT_EQ(worker.timeout(), c.timeout) << c.name; // only answers adapt the timeout
    }
    EXPECT_TRUE(wrongNameServer.received().empty());
    EXPECT_TRUE(expiredServer.received().empty());
    EXPECT_TRUE(untrustedServer.received().empty());
}

TEST_F(NetTest, AnUnusableAddressFailsWithoutAFaultOfTheNetwork) {
    // A port of zero, a port that is no number, and a user name in the address.
    for (const char* url :
         {"http://127.0.0.1:0/echo", "http://127.0.0.1:x/echo", "http://user@127.0.0.1/echo"}) {
        window_.clear();
        RequestWorker worker(context_);
        run(worker, url);
        EXPECT_EQ(worker.failed(), 1) << url;
        EXPECT_EQ(worker.errorCode(), 12005u) << url;
        EXPECT_EQ(errors_.texts().back(),
                  "comms error\r\nthe url could not be retrieved\r\ninvalid url");
        // No network state is posted: a bad address says nothing about the connection. run()
        // likewise does not wait for one when the code is 12005.
        EXPECT_EQ(window_.posts(),
                  (std::vector<Posted>{
                      {MSG_REQUEST_COUNT, 1, 0}, done(worker), {MSG_REQUEST_COUNT, -1, 0}}))
            << url;
    }
}

TEST_F(NetTest, FailuresAreNotShownWithoutShowErrors) {
    RequestWorker worker(context_);
    // The last argument switches off the error panel; the failure and its code are still recorded
    // in the worker.
    run(worker, urlOf(refusedPort(), "/echo"), 0, "", 0, 0);
    EXPECT_EQ(worker.failed(), 1);
    EXPECT_EQ(worker.errorCode(), 12029u);
    EXPECT_TRUE(errors_.texts().empty());
}

TEST_F(NetTest, WithoutAConnectionTheCompletionComesAtOnce) {
    network_.force(false);
    RequestWorker worker(context_);
    // This failure has the code 0, not 12005, so run() waits for the network state too and the
    // list below is complete.
    run(worker, urlOf(http_.port(), "/echo"));

    EXPECT_EQ(worker.failed(), 1);
    EXPECT_EQ(worker.answer(), nullptr);
    EXPECT_TRUE(http_.received().empty());
    EXPECT_TRUE(errors_.texts().empty());
    EXPECT_EQ(window_.posts(), (std::vector<Posted>{{MSG_REQUEST_COUNT, 1, 0},
                                                    done(worker),
                                                    {MSG_REQUEST_COUNT, -1, 0},
                                                    {MSG_NETWORK_STATE, -1, 0}}));
}

TEST_F(NetTest, WithOnlyLoopbackUpOnlyLoopbackHostsAreTried) {
    network_.forceLoopbackOnly();
    struct Case {
        std::string host;
        bool answered;
        unsigned code; // 0 for a failure without a network: nothing was tried
    };
    // The code tells the two failures apart: 12029 means that a connection was tried and refused,
    // 0 that the host was given up without trying. The last address is one reserved for
    // documentation.
    const Case cases[] = {
        {"127.0.0.1", true, 0},
        {"localhost", true, 0},
        {"127.1.2.3", false, 12029}, // loopback too, but nothing listens there
        {"192.0.2.1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        RequestWorker worker(context_);
        // The server is shared by the cases, so each one counts from what had arrived before it.
        const std::size_t before = http_.received().size();
        run(worker, "http://" + c.host + ":" + std::to_string(http_.port()) + "/echo");
        EXPECT_EQ(worker.failed(), c.answered ? 0 : 1);
        EXPECT_EQ(worker.errorCode(), c.code);
        EXPECT_EQ(http_.received().size(), before + (c.answered ? 1 : 0));
    }
}

TEST_F(NetTest, AnInvalidRequestPostsNothing) {
    TraceCapture trace;
    RequestWorker noHost(context_);
    // Started directly, because run() would wait for a completion that an invalid request never
    // posts. This one lacks a host, the next a window to report to.
    noHost.start("http:///echo", &window_, MSG_REQUEST_DONE, 1, 0, "", 0, 1);
    RequestWorker noRequester(context_);
    noRequester.start(urlOf(http_.port(), "/echo").c_str(), nullptr, MSG_REQUEST_DONE, 1, 0, "", 0,
                      1);
    // With no post to wait for, busy() is the sign that both have ended and that their traces can
    // be read.
    ASSERT_TRUE(waitUntil([&] { return !noHost.busy() && !noRequester.busy(); },
                          "both invalid requests to end"));
    EXPECT_TRUE(window_.posts().empty());
    EXPECT_TRUE(http_.received().empty());
    EXPECT_EQ(trace.texts(), (std::vector<String>{"InternetThread is not valid\r\n",
                                                  "InternetThread is not valid\r\n"}));
}

TEST_F(NetTest, AStartDropsAnAnswerLeftOver) {
    RequestWorker worker(context_);
    run(worker, urlOf(http_.port(), "/echo"));
    ASSERT_STREQ(worker.answer(), "plain");
    run(worker, urlOf(refusedPort(), "/echo")); // the requester forgot to discard it
    EXPECT_EQ(worker.failed(), 1);
    // Were the old text still here, the requester could take it for the answer to the failed
    // request.
    EXPECT_EQ(worker.answer(), nullptr);
}

TEST_F(NetTest, AWorkersOwnAnswerLimitHoldsAnnouncedOrNot) {
    constexpr std::size_t limit = 100000;
    // Serves that many bytes, announced with a length or only ended by the close.
    auto serving = [](std::size_t bytes, bool withLength) {
        // Captures by value: the returned function runs on after this call's parameters are gone.
        return [=](int fd) {
            readRequestHead(fd);
            std::string answer = "HTTP/1.0 200 OK\r\n";
            if (withLength)
                answer += "Content-Length: " + std::to_string(bytes) + "\r\n";
            answer += "\r\n" + std::string(bytes, 'b');
            // send may take just a part of what it is offered, so the view shrinks by the bytes
            // written until it is empty.
            for (std::string_view rest = answer; !rest.empty();) {
                const ssize_t written = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (written <= 0)
                    break; // the client stopped reading
                rest.remove_prefix(static_cast<std::size_t>(written));
            }
        };
    };
    // The limit itself is still allowed: 100000 bytes pass and 100001 fail, whether the length is
    // known beforehand or found out while reading.
    struct Case {
        const char* name;
        std::size_t bytes;
        bool withLength;
        bool tooLarge;
    } cases[] = {
        {"the limit exactly", limit, true, false},
        {"one byte over, announced", limit + 1, true, true},
        {"one byte over, not announced", limit + 1, false, true},
    };
    for (const Case& c : cases) {
        RawServer server(serving(c.bytes, c.withLength));
        RequestWorker worker(context_);
        worker.setAnswerLimit(limit);
        // A GET has no body for the server to leave unread, so its close does not reset the
        // connection and cut off the end of the answer.
        run(worker, urlOf(server.port(), "/download"), 1);
        EXPECT_EQ(worker.failed(), c.tooLarge ? 1 : 0) << c.name;
        EXPECT_EQ(worker.errorCode(), c.tooLarge ? InternetError::AnswerTooLarge : 0u) << c.name;
        // An answer over the limit is dropped whole, with length 0, and not delivered cut to the
        // first 100000 bytes.
        EXPECT_EQ(worker.answerLength(), c.tooLarge ? 0 : static_cast<int>(c.bytes)) << c.name;
    }
}
