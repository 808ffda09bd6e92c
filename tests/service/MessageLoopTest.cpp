#include "Zupd.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

// Two logged-in demo accounts that poll like a client.
struct TwoUsers {
    // Must stay the first member: the two keys below are initialised in declaration order by
    // logging in through it. TwoUsers{zupd} sets this reference and leaves the keys to their
    // initialisers.
    Zupd& zupd;
    std::string annKey = zupd.login(demo::ann, demo::annPassword);
    std::string benKey = zupd.login(demo::ben, demo::benPassword);

    std::string annQuery() const { return sessionOf(demo::ann, annKey); }
    std::string benQuery() const { return sessionOf(demo::ben, benKey); }
    Reply pollAnn() { return zupd.get("/app/poll.asp?" + annQuery() + "&av=2.2.5.1"); }
    Reply pollBen() { return zupd.get("/app/poll.asp?" + benQuery() + "&av=2.2.5.1"); }
    Reply annSends(const std::string& text, const std::string& lists) {
        return zupd.post("/app/dsms.asp",
                         annQuery() + "&msg=" + formEncode(text) + "&sci=2" + lists);
    }
};

// Polls until the answer has an MT element; the report delay of the test service is short.
Reply awaitReports(TwoUsers& users) {
    // Declared outside the lambda so that the very reply that ended the wait is returned. Polling
    // again for it would find no MT, since each report comes once.
    Reply r;
    waitUntil(
        [&] {
            r = users.pollAnn();
            return !r.find("MT").empty();
        },
        "a delivery report on Ann's poll");
    // If the wait gives up, this is the last reply without an MT, and the caller's checks on the
    // report fail.
    return r;
}

// Returns the id of the first contact with this display name, or an empty string when there is
// none.
std::string contactId(Zupd& zupd, const std::string& query, const std::string& name) {
    // The reply is kept in a variable because pugixml nodes point into their document, which has
    // to outlive the loop.
    Reply list = zupd.post("/app/contacts.asp", query);
    for (auto c : list.response().children("Contact"))
        if (name == c.attribute("displayName").value())
            return c.attribute("ctGUID").value();
    return {};
}

TEST(MessageLoop, MessageToAnOnlineAccountArrivesAsMoAndIsReportedDeliveredToPc) {
    Zupd zupd;
    TwoUsers users{zupd};
    // Ben has to be present when the message is sent: the report is expected to name "pc", while
    // an account that is away gets "mobile".
    users.pollBen();
    std::string benId = contactId(zupd, users.annQuery(), "Ben");
    ASSERT_FALSE(benId.empty());

    // The angle brackets, ampersand and quotes have to survive form encoding on the way in and XML
    // escaping on the way out.
    Reply sent = users.annSends("hello <ben> & \"friends\"", "&toCTs=" + benId);
    ASSERT_EQ(sent.rc(), "0") << sent.body;
    std::string mdt = sent.response().attribute("mdt").value();
    // The time has the form of "1999-01-01 00:00:00", which is 19 characters long.
    EXPECT_EQ(mdt.size(), 19u);
    pugi::xml_node recipient = sent.response().child("Recipient");
    EXPECT_STREQ(recipient.attribute("msisdn").value(), demo::benNumber.c_str());
    EXPECT_STREQ(recipient.attribute("rc").value(), "0");
    std::string msgId = recipient.attribute("msgID").value();
    EXPECT_FALSE(msgId.empty());
    // A demo account starts with 50 credits and each accepted recipient costs one: 50 - 1 = 49.
    EXPECT_STREQ(sent.find("Account").attribute("credits").value(), "49");

    Reply arrival = users.pollBen();
    pugi::xml_node message = arrival.find("MO").child("Message");
    ASSERT_FALSE(message.empty()) << arrival.body;
    EXPECT_STREQ(message.text().get(), "hello <ben> & \"friends\"");
    EXPECT_STREQ(message.attribute("msisdn").value(), demo::annNumber.c_str());
    // Sender and receiver see the same time for a message. Inbox and outbox use that time to name
    // the message to erase.
    EXPECT_EQ(message.attribute("mdt").value(), mdt);
    EXPECT_STREQ(message.attribute("sci").value(), "2");
    EXPECT_TRUE(users.pollBen().find("MO").empty()) << "each arrival comes once";

    Reply reports = awaitReports(users);
    pugi::xml_node report = reports.find("MT").first_child();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.attribute("msgID").value(), msgId);
    // A report is matched by its msgID and carries no time. pugixml gives "" for a missing
    // attribute as well as for an empty one, so either passes.
    EXPECT_STREQ(report.attribute("mdt").value(), "");
    EXPECT_STREQ(report.attribute("device").value(), "pc");
    EXPECT_STREQ(report.child("smsStatus").attribute("status").value(), "0");
    EXPECT_STREQ(report.child("smsStatus").attribute("smsStatusText").value(), "delivered");
    EXPECT_TRUE(users.pollAnn().find("MT").empty()) << "each report comes once";
}

TEST(MessageLoop, InboxAndOutboxListAndEraseByTime) {
    Zupd zupd;
    TwoUsers users{zupd};
    users.pollBen();
    // Two recipients in one list: Ben's number in international form, and one in national form
    // with a leading 0.
    ASSERT_EQ(users.annSends("first", "&toNRs=" + demo::benNumber + ";0821110001").rc(), "0");
    // The wait comes before the outbox is read because the recipients there are expected to show a
    // delivered status already.
    awaitReports(users);

    Reply outbox = zupd.post("/app/outbox.asp", users.annQuery());
    pugi::xml_node sent = outbox.response().child("Message");
    ASSERT_FALSE(sent.empty()) << outbox.body;
    EXPECT_STREQ(sent.text().get(), "first");
    EXPECT_STREQ(sent.attribute("message").value(), "first");
    int recipients = 0;
    for (auto r : sent.children("Recipient")) {
        ++recipients;
        EXPECT_FALSE(r.attribute("msgID").empty());
        EXPECT_TRUE(r.attribute("mdt").empty()) << "reports match recipients without an mdt";
        EXPECT_STREQ(r.child("smsStatus").attribute("status").value(), "0");
    }
    EXPECT_EQ(recipients, 2) << "a national number takes the sender's dialling code";

    // Ben has not polled since the send, so this load is the first time the message reaches him.
    // Loading also marks it as read, so readInd "0" can be seen in this first reply only.
    Reply inbox = zupd.post("/app/inbox.asp", users.benQuery());
    pugi::xml_node received = inbox.response().child("Message");
    ASSERT_FALSE(received.empty()) << inbox.body;
    EXPECT_STREQ(received.attribute("readInd").value(), "0") << "not yet seen";
    EXPECT_FALSE(received.attribute("msgID").empty());
    EXPECT_STREQ(zupd.post("/app/inbox.asp", users.benQuery())
                     .response()
                     .child("Message")
                     .attribute("readInd")
                     .value(),
                 "-1")
        << "loaded once, it counts as read";
    EXPECT_TRUE(users.pollBen().find("MO").empty()) << "a loaded message does not come again";

    // The two times are encoded separately so that the ";" between them stays a separator. The
    // answer has one Message for each time, in the order given: 0 for the one erased, 1 for the
    // 1999 time that matches nothing.
    std::string mdt = received.attribute("mdt").value();
    Reply erased = zupd.post("/app/inbox.asp", users.benQuery() + "&deleteMsgs=" + formEncode(mdt) +
                                                   ";" + formEncode("1999-01-01 00:00:00"));
    pugi::xml_node first = erased.response().child("Message");
    EXPECT_EQ(first.attribute("mdt").value(), mdt);
    EXPECT_STREQ(first.attribute("rc").value(), "0");
    EXPECT_STREQ(first.next_sibling("Message").attribute("rc").value(), "1");
    EXPECT_TRUE(zupd.post("/app/inbox.asp", users.benQuery()).response().child("Message").empty());

    // Ben's erase leaves Ann's outbox entry in place, so her own erase still finds it and answers
    // 0.
    Reply sentErased =
        zupd.post("/app/outbox.asp",
                  users.annQuery() + "&deleteMsgs=" + formEncode(sent.attribute("mdt").value()));
    EXPECT_STREQ(sentErased.response().child("Message").attribute("rc").value(), "0");
    EXPECT_TRUE(zupd.post("/app/outbox.asp", users.annQuery()).response().child("Message").empty());
}

TEST(MessageLoop, MessagesSentTogetherKeepDistinctTimesSoThatErasingOneKeepsTheOther) {
    Zupd zupd;
    TwoUsers users{zupd};
    // Times are written in whole seconds and are also the key for erasing. Two sends within the
    // same second would share a key unless the service keeps them apart, and erasing one would
    // then take both.
    std::string first =
        users.annSends("one", "&toNRs=" + demo::benNumber).response().attribute("mdt").value();
    std::string second =
        users.annSends("two", "&toNRs=" + demo::benNumber).response().attribute("mdt").value();
    EXPECT_NE(first, second);
    Reply inbox = zupd.post("/app/inbox.asp", users.benQuery());
    std::vector<std::string> times;
    for (auto m : inbox.response().children("Message"))
        times.push_back(m.attribute("mdt").value());
    // Stops the test here if a message is missing, because times[0] and times[1] are read next.
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NE(times[0], times[1]);
    // Erasing the first entry must leave "two", so this also relies on the inbox listing the older
    // message first.
    zupd.post("/app/inbox.asp", users.benQuery() + "&deleteMsgs=" + formEncode(times[0]));
    Reply left = zupd.post("/app/inbox.asp", users.benQuery());
    EXPECT_STREQ(left.response().child("Message").text().get(), "two");
}

TEST(MessageLoop, AccountThatLoggedOutIsAwayAndItsMessagesAreForwarded) {
    Zupd zupd;
    TwoUsers users{zupd};
    users.pollBen();
    // Ben polled just before, so it is the logout that makes him away and not a lack of polls. The
    // logout field is sent without a value.
    zupd.post("/app/session.asp", users.benQuery() + "&logout");
    ASSERT_EQ(users.annSends("are you there?", "&toNRs=" + demo::benNumber).rc(), "0");
    Reply reports = awaitReports(users);
    EXPECT_STREQ(reports.find("MT").first_child().attribute("device").value(), "mobile");
    // Forwarded messages are filed under the recipient, which is why Ann's list is empty although
    // she sent the message.
    std::string forwarded = zupd.admin({"forwarded", demo::ben});
    EXPECT_NE(forwarded.find("are you there?"), std::string::npos) << forwarded;
    EXPECT_EQ(zupd.admin({"forwarded", demo::ann}), "");
}

TEST(MessageLoop, AccountThatStoppedPollingIsAway) {
    // With a period of 1, an age of 4 is past three periods (3 x 1 = 3), so the test can age the
    // session instead of waiting.
    Zupd zupd({"--poll-period", "1"});
    TwoUsers users{zupd};
    users.pollBen();
    // Three poll periods without a poll.
    EXPECT_EQ(zupd.admin({"age-presence", demo::ben, "4"}), "1 sessions aged\n");
    ASSERT_EQ(users.annSends("still there?", "&toNRs=" + demo::benNumber).rc(), "0");
    EXPECT_STREQ(awaitReports(users).find("MT").first_child().attribute("device").value(),
                 "mobile");
}

TEST(MessageLoop, EchoNumberAnswersTheSender) {
    Zupd zupd;
    TwoUsers users{zupd};
    // %2B is an encoded "+", so the number arrives with its international prefix. A bare "+" would
    // be read as a space.
    ASSERT_EQ(users.annSends("ping", "&toNRs=%2B" + demo::echoNumber).rc(), "0");
    Reply r;
    ASSERT_TRUE(waitUntil(
        [&] {
            r = users.pollAnn();
            // Checks for a Message inside MO, because Ann's poll may bring the delivery report
            // before the answer.
            return !r.find("MO").child("Message").empty();
        },
        "the echo's answer on Ann's poll"));
    pugi::xml_node reply = r.find("MO").child("Message");
    EXPECT_STREQ(reply.text().get(), "echo: ping");
    EXPECT_STREQ(reply.attribute("msisdn").value(), demo::echoNumber.c_str());
}

TEST(MessageLoop, RecipientsAreRefusedOneByOne) {
    Zupd zupd;
    TwoUsers users{zupd};
    // Two credits cover just the two recipients that can be accepted, so the last one is refused
    // for want of credit.
    zupd.admin({"set-credits", demo::ann, "2"});
    Reply sent = users.annSends("hi", "&toCTs={no-such-contact}&toNRs=12345;27831230000;" +
                                          demo::benNumber + ";" + demo::echoNumber);
    ASSERT_EQ(sent.rc(), "0") << sent.body;
    // Answers follow the order of the request, contacts before numbers: the unknown contact gives
    // 31, 12345 gives 32, the next two numbers are accepted and take the credits from 2 to 0, and
    // the echo number gives 33. The refusals before them cost nothing, or the second accepted
    // number would find no credit.
    struct Expected {
        const char* rc;
        bool hasId;
    } expected[] = {{"31", false}, {"32", false}, {"0", true}, {"0", true}, {"33", false}};
    size_t i = 0;
    for (auto r : sent.response().children("Recipient")) {
        // Stops before reading past the table if the reply has too many recipients. The count
        // after the loop catches too few.
        ASSERT_LT(i, std::size(expected));
        EXPECT_STREQ(r.attribute("rc").value(), expected[i].rc) << "recipient " << i;
        EXPECT_EQ(!r.attribute("msgID").empty(), expected[i].hasId) << "recipient " << i;
        if (!expected[i].hasId) {
            EXPECT_NE(std::string(r.text().get()), "") << "a refusal gives its reason";
        }
        ++i;
    }
    EXPECT_EQ(i, std::size(expected));
    EXPECT_STREQ(sent.find("Account").attribute("credits").value(), "0");

    // The number ending in 000 cannot be reached: its report fails.
    Reply reports = awaitReports(users);
    // The first report is expected to be for 27831230000, which stands before Ben's number in the
    // list.
    pugi::xml_node status = reports.find("MT").first_child().child("smsStatus");
    EXPECT_STREQ(status.attribute("status").value(), "17");
    EXPECT_STREQ(status.attribute("errShortText").value(), "unreachable");
}

TEST(MessageLoop, SendToAnErasedContactIsRefusedWithItsNumber) {
    Zupd zupd;
    TwoUsers users{zupd};
    // The id is fetched while the contact is still listed, because the send below needs it after
    // the erase.
    std::string benId = contactId(zupd, users.annQuery(), "Ben");
    zupd.post("/app/contacts.asp", users.annQuery() + "&action=delete&ct=" + benId);
    Reply sent = users.annSends("hi", "&toCTs=" + benId + ";{never-issued}");
    pugi::xml_node erased = sent.response().child("Recipient");
    // Both ids give 31, but the service still knows the number of the erased contact and returns
    // it. For an id it never issued it can only repeat the id.
    EXPECT_STREQ(erased.attribute("rc").value(), "31");
    EXPECT_STREQ(erased.attribute("msisdn").value(), demo::benNumber.c_str())
        << "the client finds the recipient by its number";
    pugi::xml_node unknown = erased.next_sibling("Recipient");
    EXPECT_STREQ(unknown.attribute("rc").value(), "31");
    EXPECT_STREQ(unknown.attribute("msisdn").value(), "{never-issued}") << "matches no number";
    EXPECT_STREQ(sent.find("Account").attribute("credits").value(), "50");
}

TEST(MessageLoop, SendRefusals) {
    Zupd zupd;
    TwoUsers users{zupd};
    EXPECT_EQ(users.annSends("", "&toNRs=" + demo::benNumber).rc(), "214");
    // An empty text and one that is too long share the code 214. The test shows that 700
    // characters are too many, not where the limit lies.
    EXPECT_EQ(users.annSends(std::string(700, 'x'), "&toNRs=" + demo::benNumber).rc(), "214");
    EXPECT_EQ(users.annSends("no one", "").rc(), "215");
    // Set after the other sends from Ann, since with this status a valid send is refused with 213
    // and would hide the codes checked above.
    zupd.admin({"set-status", demo::ann, "3"});
    EXPECT_EQ(users.annSends("receive only", "&toNRs=" + demo::benNumber).rc(), "213");
    // The name and key belong to no session, so the answer is 212 although text and recipient are
    // fine.
    EXPECT_EQ(zupd.post("/app/dsms.asp", "cn=x&skey=y&msg=hi&toNRs=" + demo::benNumber).rc(),
              "212");
}

} // namespace
