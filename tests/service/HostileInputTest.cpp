#include "Zupd.h"

#include <gtest/gtest.h>

namespace {

// Has both kinds of quote and a comment mark for SQL, angle brackets for XML, and the ";" that
// parts lists in requests. The first 40 characters end with the "<", so the shortened form used
// for names still holds a markup character.
const std::string hostile = "x' OR '1'='1\"; DROP TABLE accounts; -- <Response rc=\"0\"/>";

std::string benState(Zupd& zupd, const std::string& benSession) {
    Reply contacts = zupd.post("/app/contacts.asp", benSession);
    // Polling also takes the messages waiting for Ben, so an arrival that a test wants to look at
    // must be polled for before this runs again.
    Reply poll = zupd.get("/app/poll.asp?" + benSession);
    return contacts.body + poll.find("Account").attribute("credits").value() +
           poll.find("Account").attribute("givenName").value();
}

TEST(HostileInput, QuotesAndSqlInEveryFieldChangeNoOtherAccount) {
    Zupd zupd;
    std::string annSession = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string benSession = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));
    std::string before = benState(zupd, benSession);
    std::string h = formEncode(hostile);

    EXPECT_EQ(zupd.post("/app/session.asp", "cn=" + h + "&passwd=" + h, true).rc(), "203");
    EXPECT_EQ(
        zupd.post("/app/session.asp", "cn=" + formEncode(demo::ben) + "&passwd=" + h, true).rc(),
        "204");
    EXPECT_EQ(zupd.get("/app/poll.asp?cn=" + h + "&skey=" + h + "&lbcmdt=" + h + "&av=" + h).rc(),
              "212");
    Reply added =
        zupd.post("/app/contacts.asp",
                  annSession + "&action=add&displayName=" + h.substr(0, 40) + "&mail=" + h);
    EXPECT_NE(added.rc(), "0");
    Reply named =
        zupd.post("/app/contacts.asp",
                  annSession + "&action=add&displayName=" + formEncode(hostile.substr(0, 40)));
    ASSERT_EQ(named.rc(), "0");
    EXPECT_EQ(named.response().child("Contact").attribute("displayName").value(),
              hostile.substr(0, 40))
        << "stored and answered as text";
    EXPECT_EQ(zupd.post("/app/contacts.asp", annSession + "&action=delete&ct=" + h).rc(), "0");
    Reply sent = zupd.post("/app/dsms.asp", annSession + "&msg=" + h + "&sci=" + h + "&toCTs=" + h +
                                                "&toNRs=" + h + ";" + demo::benNumber);
    ASSERT_EQ(sent.rc(), "0") << sent.body;
    Reply arrival = zupd.get("/app/poll.asp?" + benSession);
    EXPECT_EQ(arrival.find("MO").child("Message").text().get(), hostile);
    EXPECT_EQ(zupd.post("/app/inbox.asp", annSession + "&deleteMsgs=" + h).rc(), "0");
    EXPECT_NE(zupd.post("/app/profile.asp", annSession + "&action=save&mail=" + h).rc(), "0");
    EXPECT_EQ(zupd.post("/app/profile.asp",
                        annSession + "&action=save&givenName=" + formEncode(hostile.substr(0, 40)))
                  .rc(),
              "0");
    EXPECT_NE(zupd.post("/app/buy.asp", annSession + "&package=" + h).rc(), "0");
    EXPECT_NE(zupd.post("/pay.asp", "tkey=" + h + "&action=submit", true).rc(), "0");
    EXPECT_EQ(zupd.get("/help/redir.asp?id=" + h).status, 200);

    std::string after = benState(zupd, benSession);
    // Ben's only change: the message that arrived (taken above) leaves his contacts and name.
    EXPECT_EQ(after, before);
    EXPECT_FALSE(zupd.login(demo::ann, demo::annPassword).empty());
}

TEST(HostileInput, MegabyteBodyIsRefusedWithAnEnvelope) {
    Zupd zupd;
    std::string annSession = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string big(1024 * 1024, 'a');
    for (const char* path : {"/app/dsms.asp", "/app/contacts.asp", "/app/profile.asp"}) {
        Reply r = zupd.post(path, annSession + "&action=add&displayName=X&msg=" + big);
        EXPECT_EQ(r.rc(), "413") << path;
        EXPECT_FALSE(r.resultText().empty()) << path;
    }
    Reply contacts = zupd.post("/app/contacts.asp", annSession);
    EXPECT_EQ(std::distance(contacts.response().children("Contact").begin(),
                            contacts.response().children("Contact").end()),
              2);
    EXPECT_STREQ(
        zupd.get("/app/poll.asp?" + annSession).find("Account").attribute("credits").value(), "50");
}

} // namespace
