// The service's answers as the client's own XML reader sees them.
#include "Zupd.h"
#include "core/XmlNode.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Uses EXPECT, so a bad answer is reported and the tree is still returned. Callers keep the
// returned pointer in a variable while they use nodes found in the tree.
std::unique_ptr<XmlNode> parsed(const Reply& reply) {
    auto root = std::make_unique<XmlNode>();
    String text(reply.body);
    EXPECT_TRUE(root->parse(text)) << reply.body;
    EXPECT_NE(root->find("Response"), nullptr) << reply.body;
    return root;
}

std::string child(const XmlNode* node, const char* name) {
    return childTextOf(node, name).str();
}

// Follows one message from Ann to Ben through four answers: the send, Ben's poll, the delivery
// report on Ann's poll and Ann's outbox. The msgID taken from the send ties the report and the
// outbox record to it.
TEST(ClientReader, ReadsLoginSendPollAndOutboxAnswers) {
    Zupd zupd;
    std::string annKey = zupd.login(demo::ann, demo::annPassword);
    std::string benKey = zupd.login(demo::ben, demo::benPassword);
    std::string ann = sessionOf(demo::ann, annKey);
    std::string ben = sessionOf(demo::ben, benKey);

    auto login = parsed(zupd.post(
        "/app/session.asp", "cn=" + formEncode(demo::ann) + "&passwd=" + demo::annPassword, true));
    const XmlNode* account = login->find("Account");
    EXPECT_EQ(child(login->find("Response"), "rc"), "0");
    EXPECT_EQ(child(login->find("Response"), "pt"), "10");
    EXPECT_EQ(child(login->find("session"), "bDir"), "/app");
    EXPECT_EQ(child(account, "it"), "300");
    EXPECT_EQ(child(account, "status"), "1");
    EXPECT_NE(account->find("Signatures"), nullptr);

    zupd.get("/app/poll.asp?" + ben);
    // Holds all five characters that XML escapes, so the text has to survive form encoding, the
    // service's escaping and the client's parser unchanged.
    std::string text = "a <b> & \"c\" 'd'";
    // Two recipients separated by a semicolon, one good and one bad. The plus is sent as %2B
    // because a bare plus in a form means a space; the answer below gives the number without it.
    auto sent =
        parsed(zupd.post("/app/dsms.asp", ann + "&msg=" + formEncode(text) + "&sci=3&toNRs=%2B" +
                                              demo::benNumber + ";123"));
    SortedNodeList recipients = sent->findAll("Recipient");
    // An assertion that stops the test, since the lines below step to the first and second
    // recipient without checking that they exist.
    ASSERT_EQ(recipients.count(), 2);
    EXPECT_EQ(child(sent->find("Response"), "mdt").size(), 19u);
    EXPECT_EQ(child(recipients.first(), "msisdn"), demo::benNumber);
    EXPECT_EQ(child(recipients.first(), "rc"), "0");
    std::string msgId = child(recipients.first(), "msgID");
    EXPECT_FALSE(msgId.empty());
    auto it = recipients.begin();
    // The refused number keeps its place after the accepted one and carries its own rc with the
    // reason as text, while the Response as a whole still has a send time.
    const XmlNode* refused = *++it;
    EXPECT_EQ(child(refused, "rc"), "32");
    EXPECT_EQ(refused->textRef().str(), "invalid number");

    auto arrival = parsed(zupd.get("/app/poll.asp?" + ben));
    const XmlNode* message = arrival->find("MO")->find("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textRef().str(), text);
    EXPECT_EQ(child(message, "msisdn"), demo::annNumber);
    EXPECT_EQ(child(message, "sci"), "3");

    // Declared outside the lambda so that the very answer that ended the wait is the one parsed
    // afterwards. Delivery reports arrive some time after the send, hence the repeated polls.
    Reply polled;
    ASSERT_TRUE(waitUntil(
        [&] {
            polled = zupd.get("/app/poll.asp?" + ann);
            return !polled.find("MT").empty();
        },
        "the delivery report on Ann's poll"));
    auto reports = parsed(polled);
    const XmlNode* report = reports->find("MT")->children().first();
    // The report names the message by the msgID that the send returned, which is how a client can
    // match the two.
    EXPECT_EQ(child(report, "msgID"), msgId);
    EXPECT_EQ(child(report, "mdt"), "");
    EXPECT_EQ(child(report, "device"), "pc");
    EXPECT_EQ(child(report->find("smsStatus"), "status"), "0");

    auto outbox = parsed(zupd.post("/app/outbox.asp", ann));
    const XmlNode* record = outbox->find("Message");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->textRef().str(), text) << "the text after the recipients is the message";
    // The message is expected twice in a record: as its own text and under the name message.
    EXPECT_EQ(child(record, "message"), text);
    const XmlNode* recipient = record->find("Recipient");
    EXPECT_EQ(child(recipient, "msgID"), msgId);
    EXPECT_EQ(child(recipient, "mdt"), "");
    EXPECT_EQ(child(recipient->find("smsStatus"), "status"), "0");
}

// Three separate parts share one login: the contact list, the package list, and a purchase that is
// carried through until the bank declines it.
TEST(ClientReader, ReadsContactsPackagesAndPaymentFailure) {
    Zupd zupd;
    std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    auto contacts = parsed(zupd.post("/app/contacts.asp", ann));
    SortedNodeList list = contacts->findAll("Contact");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(child(list.first(), "displayName"), "Ben");
    EXPECT_EQ(child(list.first(), "msisdn"), demo::benNumber);

    auto packages = parsed(zupd.post("/app/packages.asp", ann));
    // The search lands on the order entry whose value is 1, so parent() climbs to the package that
    // contains it.
    const XmlNode* first = packages->find("order", "1")->parent();
    EXPECT_EQ(first->textRef().str(), "10 zups");
    EXPECT_EQ(child(first, "amtCurrency") + child(first, "amt"), "$5.00");
    EXPECT_EQ(packages->find("Message")->textRef().str(), "zups never expire");

    // The tkey from this answer identifies the purchase in each later step: validate, submit,
    // confirm and the payment poll.
    auto bought = parsed(zupd.post("/app/buy.asp", ann + "&package=Z10"));
    std::string tkey = bought->find("tkey")->textRef().str();
    EXPECT_EQ(child(bought->find("SecureSite"), "URL"),
              "https://127.0.0.1:" + std::to_string(zupd.httpsPort()));
    // Submit and confirm send the same card fields and differ in the action alone, so the string
    // is built once.
    std::string card =
        "tkey=" + tkey + "&ccName=A&ccNum=4000000000000002&ccExpiry=1299&ccCVV2=123&package=Z10";
    zupd.post("/validate.asp", "tkey=" + tkey, true);
    zupd.post("/pay.asp", card + "&action=submit", true);
    zupd.post("/pay.asp", card + "&action=confirm", true);
    Reply polled;
    ASSERT_TRUE(waitUntil(
        [&] {
            polled = zupd.get("/poll.asp?tkey=" + tkey, true);
            // A missing payStatus reads as -1 and a status of 0 is not enough either, so the wait
            // goes on until the value is positive, such as the 5 checked below.
            return polled.response().attribute("payStatus").as_int(-1) > 0;
        },
        "the payment's failure"));
    auto failed = parsed(polled);
    EXPECT_EQ(child(failed->find("Response"), "payStatus"), "5");
    EXPECT_EQ(child(failed->find("Response"), "tranStatus"), "2");
    // The client shows the first element whose name ends in "essage".
    EXPECT_EQ(failed->find("*essage")->textRef().str(), "your card was declined by the bank");
}

} // namespace
