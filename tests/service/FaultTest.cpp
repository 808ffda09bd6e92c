/*
 * Checks that the fault admin command spoils the answers of one page for a set number of requests,
 * after which the real answers return. Faults are set by command and used up by requests, so a
 * test has to spend or clear them before it relies on that page again.
 */
#include "Zupd.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

TEST(Faults, EachKindReplacesTheNextAnswersOfOnePage) {
    Zupd zupd;
    // hasResponseText and parses are separate because broken-xml contains "<Response" but does not
    // parse, while html parses and has no such element.
    struct Case {
        const char* kind;
        bool transportFails;
        int status;
        bool hasResponseText;
        bool parses;
    } cases[] = {
        {"html", false, 200, false, true},        {"empty", false, 200, false, false},
        {"no-response", false, 200, false, true}, {"broken-xml", false, 200, true, false},
        {"reset", true, 0, false, false},         {"http500", false, 500, false, true},
    };
    for (const auto& c : cases) {
        zupd.admin({"fault", "poll.asp", c.kind, "--count", "2"});
        for (int i = 0; i < 2; ++i) {
            Reply r = zupd.get("/app/poll.asp?&av=2.2.5.1");
            EXPECT_EQ(r.transportFailed, c.transportFails) << c.kind;
            // After a reset there is no answer to look at, so the other columns of that row are
            // not compared.
            if (c.transportFails)
                continue;
            EXPECT_EQ(r.status, c.status) << c.kind;
            EXPECT_EQ(r.body.find("<Response") != std::string::npos, c.hasResponseText) << c.kind;
            EXPECT_EQ(r.parsed, c.parses) << c.kind;
            if (r.parsed) {
                EXPECT_TRUE(r.response().empty()) << c.kind;
            }
        }
        EXPECT_EQ(zupd.get("/app/poll.asp?&av=2.2.5.1").rc(), "0") << c.kind << " is over";
    }
    // The comma operator runs the admin command first; html then takes the value of the get.
    Reply html = (zupd.admin({"fault", "poll.asp", "html"}), zupd.get("/app/poll.asp?"));
    EXPECT_NE(html.body.find("<HTML>"), std::string::npos);
}

TEST(Faults, DelayThenTheRealAnswer) {
    Zupd zupd;
    zupd.admin({"fault", "poll.asp", "delay", "--ms", "300"});
    auto start = std::chrono::steady_clock::now();
    Reply r = zupd.get("/app/poll.asp?&av=2.2.5.1");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.rc(), "0");
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

TEST(Faults, OnlyTheNamedPageIsHitAndClearEndsThem) {
    Zupd zupd;
    // If a login makes one request, four of the five faults are still waiting after it, and the
    // second login works only because of clear-faults.
    zupd.admin({"fault", "session.asp", "http500", "--count", "5"});
    EXPECT_EQ(zupd.get("/app/poll.asp?").rc(), "0");
    EXPECT_TRUE(zupd.login(demo::ann, demo::annPassword).empty());
    zupd.admin({"clear-faults"});
    EXPECT_FALSE(zupd.login(demo::ann, demo::annPassword).empty());
    // This name ends in "poll.asp", so a match by suffix would hit the wrong page.
    zupd.admin({"fault", "secure-poll.asp", "empty"});
    EXPECT_EQ(zupd.get("/app/poll.asp?").rc(), "0") << "the payment site's poll is another page";
}

} // namespace
