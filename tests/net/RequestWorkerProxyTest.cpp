/*
 * Sends requests through a real proxy and to a server that wants a login, and checks whom the
 * worker asks for credentials, how often, and what it delivers if they are missing or wrong. The
 * proxy is chosen through environment variables, set before the worker starts. Plain and secure
 * requests are both tried, since a secure one needs a tunnel through the proxy before anything
 * reaches the server.
 */
#include "NetFixture.h"

#include "TinyProxy.h"
#include "net/InternetErrors.h"

#include <cstdlib>

namespace {

using Asker = CredentialsQuestion::Asker;

// The environment belongs to the whole process, so the destructor removes the proxy again;
// otherwise later tests would be sent to a proxy that has gone.
class ProxyTest : public NetTest {
protected:
    void useProxy(const TinyProxy& proxy) {
        setenv("http_proxy", proxy.url().c_str(), 1);
        setenv("https_proxy", proxy.url().c_str(), 1);
    }
    ~ProxyTest() override {
        unsetenv("http_proxy");
        unsetenv("https_proxy");
    }
};

} // namespace

TEST_F(ProxyTest, RequestsGoThroughTheEnvironmentsProxy) {
    TinyProxy proxy(dir_);
    useProxy(proxy);
    for (int secure : {0, 1}) {
        RequestWorker worker(context_);
        // The address names no port: the endpoint settings supply the plain or the secure one,
        // according to the flag.
        run(worker, "http://127.0.0.1/echo?a=1", 0, "b=2", secure);
        EXPECT_EQ(worker.failed(), 0) << secure << worker.errorText().text();
        EXPECT_STREQ(worker.answer(), secure ? "secure" : "plain");
    }
    // A plain request is forwarded by the proxy, which adds a Via header. A secure one is hidden
    // inside the tunnel, so its evidence is the CONNECT line in the proxy's log.
    EXPECT_NE(http_.received().at(0).header("Via").find("tinyproxy"), std::string::npos);
    EXPECT_NE(proxy.log().find(formatted("CONNECT 127.0.0.1:%d", https_.port()).str()),
              std::string::npos);
    EXPECT_TRUE(prompt_.askers().empty());
}

TEST_F(ProxyTest, ProxyCredentialsAreAskedOnceAndTheRequestSucceeds) {
    TinyProxy proxy(dir_, "user", "secret");
    useProxy(proxy);
    for (int secure : {0, 1}) {
        // A context for each round: credentials accepted in the plain round would otherwise be
        // remembered, and the secure round would not ask.
        RequestContext context(window_, network_, endpoint_);
        context.credentialsPrompt = &prompt_;
        prompt_.answer = Credentials{"user", "secret"};
        // The prompt is shared by both rounds, so its questions are counted from here.
        std::size_t asked = prompt_.askers().size();
        RequestWorker worker(context);
        run(worker, "http://127.0.0.1/echo", 0, "b=2", secure);
        EXPECT_EQ(worker.failed(), 0) << secure << worker.errorText().text();
        EXPECT_STREQ(worker.answer(), secure ? "secure" : "plain");
        ASSERT_EQ(prompt_.askers().size(), asked + 1) << secure;
        EXPECT_EQ(prompt_.askers().back(), Asker::Proxy);

        // Accepted credentials are kept: the next request does not ask again.
        run(worker, "http://127.0.0.1/echo", 0, "b=2", secure);
        EXPECT_EQ(worker.failed(), 0);
        EXPECT_EQ(prompt_.askers().size(), asked + 1) << secure;
    }
}

TEST_F(ProxyTest, DecliningTheProxysQuestion) {
    TinyProxy proxy(dir_, "user", "secret");
    useProxy(proxy);
    prompt_.answer.reset();

    RequestWorker plain(context_);
    run(plain, "http://127.0.0.1/echo", 0, "", 0);
    EXPECT_EQ(plain.failed(), 0); // the proxy's page is the answer, as any error page
    EXPECT_NE(plain.answerLength(), 0);

    RequestWorker secure(context_);
    run(secure, "http://127.0.0.1/echo", 0, "", 1);
    EXPECT_EQ(secure.failed(), 1); // no tunnel, no answer
    EXPECT_EQ(secure.errorCode(), InternetError::LoginFailure);
    ASSERT_FALSE(errors_.texts().empty());
    EXPECT_EQ(errors_.texts().back(), "comms error\r\nlogin failure");
    // A refusal to answer is not remembered: the second request asks again.
    EXPECT_EQ(prompt_.askers(), (std::vector<Asker>{Asker::Proxy, Asker::Proxy}));
}

TEST_F(NetTest, ServerCredentialsAreAskedAndSentOnceMore) {
    prompt_.answer = Credentials{"user", "secret"};
    RequestWorker worker(context_);
    run(worker, urlOf(http_.port(), "/auth"));
    EXPECT_EQ(worker.failed(), 0);
    EXPECT_STREQ(worker.answer(), "welcome");
    EXPECT_EQ(prompt_.askers(), std::vector<Asker>{Asker::Server});

    // If the worker asked again it would now get a wrong password, so a welcome proves that the
    // kept one was sent.
    prompt_.answer = Credentials{"user", "wrong"};
    RequestWorker other(context_);
    run(other, urlOf(http_.port(), "/auth")); // remembered for this server
    EXPECT_STREQ(other.answer(), "welcome");
    EXPECT_EQ(prompt_.askers().size(), 1u);
}

TEST_F(NetTest, WrongOrNoServerCredentialsLeaveThe401PageAsTheAnswer) {
    // Both rounds share one context. The wrong credentials come first, so the second round's
    // question also shows that rejected ones are not kept.
    for (bool give : {true, false}) {
        if (give)
            prompt_.answer = Credentials{"user", "wrong"};
        else
            prompt_.answer.reset();
        RequestWorker worker(context_);
        run(worker, urlOf(http_.port(), "/auth"));
        EXPECT_EQ(worker.failed(), 0);
        EXPECT_STREQ(worker.answer(), "<html>who are you</html>");
    }
    EXPECT_EQ(prompt_.askers().size(), 2u); // once per request, never in a loop
}
