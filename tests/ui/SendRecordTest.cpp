#include "messaging/SendRecord.h"
#include "ParsedTree.h"
#include "core/XmlNode.h"
#include "messaging/RecipientList.h"

#include <gtest/gtest.h>

namespace {

struct SendRecordTest : testing::Test {
    XmlNode outbox{nullptr, "outbox"};
    RecipientList recipients;
    SendTargets targets;

    // Empties the targets first, so that each record's recipients are seen without those of the
    // send before. The returned record belongs to the outbox.
    XmlNode& send(const char* text) {
        targets = {};
        return appendPendingRecord(outbox, text, recipients, "2026-12-18 10:00:00", targets);
    }
};

TEST_F(SendRecordTest, PendingRecordIsPendingForEachRecipient) {
    recipients.appendNumber("0821234567");
    // The second argument is a contact id, so this recipient must land in contactIds as "b2" and
    // not among the numbers.
    recipients.appendNumber("27821110002", "b2");
    XmlNode& record = send("hello");
    EXPECT_EQ(outbox.children().last(), &record);
    EXPECT_EQ(record.text(), "hello");
    ASSERT_EQ(record.findAll("Recipient").count(), 2);
    EXPECT_EQ(record.childText("dispStatus"), "1");
    EXPECT_EQ(record.childText("mdt"), "2026-12-18 10:00:00");
    EXPECT_EQ(record.childText("newSent"), "TRUE");
    EXPECT_EQ(record.childText("LOC"), "OUTBOX");
    const XmlNode* first = record.find("Recipient");
    EXPECT_EQ(first->childText("msisdn"), "0821234567");
    EXPECT_EQ(first->childText("dispStatus"), "1");
    EXPECT_EQ(first->find("smsStatus")->childText("status"), "-2");
    EXPECT_EQ(first->find("smsStatus")->childText("smsStatusText"), "pending");
    EXPECT_EQ(targets.numbers, std::vector<String>{"0821234567"});
    EXPECT_EQ(targets.contactIds, std::vector<String>{"b2"});
}

TEST_F(SendRecordTest, BodyNamesContactsThenNumbers) {
    SendTargets contactsOnly{{"a1", "b2"}, {}};
    // Ids and numbers are joined with ";", and an empty list leaves its field out altogether.
    EXPECT_EQ(sendBody("a@b.c", "K1", "hi there", 7, contactsOnly),
              "cn=a%40b.c&skey=K1&msg=hi%20there&sci=7&toCTs=a1;b2");
    SendTargets both{{"a1"}, {"0821234567", "0821234568"}};
    // unsigned(-1) is 4294967295 with 32 bits; the body must carry that and not "-1".
    EXPECT_EQ(sendBody("a", "K", "x", unsigned(-1), both),
              "cn=a&skey=K&msg=x&sci=4294967295&toCTs=a1&toNRs=0821234567;0821234568");
    // A number cannot add fields of its own to the body.
    SendTargets hostile{{}, {"0821&msg=x"}};
    EXPECT_EQ(sendBody("a", "K", "x", 0, hostile), "cn=a&skey=K&msg=x&sci=0&toNRs=0821%26msg%3Dx");
}

TEST_F(SendRecordTest, AnswerStampsTheRecordOfTheSendJustMade) {
    recipients.appendNumber("0821110001");
    XmlNode& first = send("first");
    const auto answer = tree("<Response rc=\"0\"><mdt>2026-12-18 10:00:05</mdt>"
                             "<Recipient msisdn=\"27821110001\" rc=\"0\" msgID=\"m1\"/>"
                             "</Response>");
    EXPECT_EQ(applySendAnswer(outbox, *answer, "now"), &first);
    EXPECT_EQ(first.childText("mdt"), "2026-12-18 10:00:05");
    EXPECT_EQ(first.find("newSent"), nullptr);
    EXPECT_EQ(first.childText("dispStatus"), "1");
    EXPECT_EQ(first.find("Recipient")->childText("msgID"), "m1");

    // A record still marked from an earlier send is not the one this answer is for.
    XmlNode& earlier = send("earlier");
    recipients.clear();
    recipients.appendNumber("0821110002");
    recipients.appendNumber("0821110003");
    XmlNode& second = send("second");

    // One accepted, one refused; the refused one is matched by its national form.
    const auto refused = tree("<Response rc=\"0\"><mdt>2026-12-18 10:00:09</mdt>"
                              "<Recipient><msisdn>+27821110002</msisdn><rc>0</rc>"
                              "<msgID>m2</msgID></Recipient>"
                              "<Recipient><msisdn>27821110003</msisdn><rc>17</rc>"
                              "no credit</Recipient>"
                              "<Recipient><msisdn>4455500000</msisdn><rc>0</rc></Recipient>"
                              "</Response>");
    EXPECT_EQ(applySendAnswer(outbox, *refused, "2026-12-18 10:00:10"), &second);
    EXPECT_EQ(second.childText("dispStatus"), "5");
    const SortedNodeList rows = second.findAll("Recipient");
    const XmlNode* accepted = *rows.begin();
    const XmlNode* failed = *++rows.begin();
    EXPECT_EQ(accepted->childText("msgID"), "m2");
    EXPECT_EQ(accepted->childText("dispStatus"), "1");
    EXPECT_EQ(failed->childText("dispStatus"), "4");
    const XmlNode* status = failed->find("smsStatus");
    EXPECT_EQ(status->childText("status"), "17");
    EXPECT_EQ(status->childText("smsStatusText"), "no credit");
    EXPECT_EQ(status->childText("smsStatusDate"), "2026-12-18 10:00:10");
    EXPECT_EQ(failed->findAll("smsStatus").count(), 1) << "the refusal replaces the pending status";
    EXPECT_EQ(earlier.childText("newSent"), "TRUE");
    EXPECT_EQ(earlier.find("Recipient")->childText("msgID"), "");

    EXPECT_EQ(markSendFailed(outbox, "12152", "invalid server response", "now"), &earlier);
    EXPECT_EQ(applySendAnswer(outbox, *refused, "now"), nullptr);
}

} // namespace
