/*
 * Checks what a poll of /app/poll.asp brings back beside its result code: the poll period, a
 * broadcast, links to newer versions and the colour scheme. Each test starts its own service, so
 * announcements made in one never show up in another. Announcements go in through the admin
 * command first and are then looked for in the next poll. Only the colour test logs in; the others
 * poll without a session.
 */
#include "Zupd.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(PollNotices, AnonymousPollGetsTheEnvelopeAndPollPeriod) {
    Zupd zupd({"--poll-period", "30"});
    Reply r = zupd.get("/app/poll.asp?&av=2.2.5.1");
    EXPECT_EQ(r.rc(), "0");
    EXPECT_STREQ(r.response().attribute("pt").value(), "30");
    EXPECT_TRUE(r.find("Account").empty());
    EXPECT_TRUE(r.find("Broadcast").empty());
}

TEST(PollNotices, BroadcastNewerThanTheLastOneSeen) {
    Zupd zupd;
    zupd.admin({"broadcast", "service down at 22:00"});
    Reply first = zupd.get("/app/poll.asp?&av=2.2.5.1");
    pugi::xml_node broadcast = first.find("Broadcast");
    ASSERT_FALSE(broadcast.empty()) << first.body;
    EXPECT_STREQ(broadcast.attribute("sysMsg").value(), "service down at 22:00");
    // The broadcast's own time goes back as lbcmdt and must count as already seen; a time in the
    // year 2000 brings the same broadcast again.
    std::string mdt = broadcast.attribute("mdt").value();
    EXPECT_TRUE(
        zupd.get("/app/poll.asp?&av=2.2.5.1&lbcmdt=" + formEncode(mdt)).find("Broadcast").empty());
    EXPECT_FALSE(zupd.get("/app/poll.asp?&av=2.2.5.1&lbcmdt=" + formEncode("2000-01-01 00:00:00"))
                     .find("Broadcast")
                     .empty());
}

TEST(PollNotices, AnnouncedVersionsReachOlderClientsOnly) {
    Zupd zupd;
    std::string file = zupd.dataDir() + "/zupfollow.so";
    std::ofstream(file) << "module bytes";
    zupd.admin({"announce-module", "1.2.0.1", file});
    zupd.admin({"announce-client", "2.2.6.0", file});
    struct Case {
        const char* query;
        bool client;
        bool module;
    } cases[] = {
        {"?&av=2.2.5.1&d1v=1.0.0.1", true, true},
        {"?&av=2.0.0.0&d1v=1.2.0.1", true, false},
        {"?&av=2.2.6.0&d1v=0.0.0.0", false, true},
        {"?&av=2.3.0.0&d1v=1.10.0.1", false, false},
        {"?", false, false},
    };
    for (const auto& c : cases) {
        Reply r = zupd.get(std::string("/app/poll.asp") + c.query);
        EXPECT_EQ(!r.find("newAVerURL").empty(), c.client) << c.query;
        EXPECT_EQ(!r.find("newD1VerURL").empty(), c.module) << c.query;
    }
    Reply r = zupd.get("/app/poll.asp?&av=2.2.5.1&d1v=1.0.0.1");
    std::string base = "http://127.0.0.1:" + std::to_string(zupd.httpPort());
    // Both announcements use the same file, so only the folder in the link tells module from
    // client.
    EXPECT_EQ(r.find("newD1VerURL").text().get(),
              base + "/app/down/ver%201.1/modules/zupfollow.so");
    EXPECT_EQ(r.find("newAVerURL").text().get(), base + "/app/down/ver%201.1/zupfollow.so");
}

TEST(PollNotices, ReportedColourComesBackAsColourScheme) {
    Zupd zupd;
    std::string skey = zupd.login(demo::ann, demo::annPassword);
    std::string query = "/app/poll.asp?" + sessionOf(demo::ann, skey);
    EXPECT_TRUE(zupd.get(query + "&av=2.2.5.1").find("Account").attribute("cs").empty());
    EXPECT_STREQ(zupd.get(query + "&av=2.2.5.1&color=5").find("Account").attribute("cs").value(),
                 "5");
}

} // namespace
