#include "../ui/ParsedTree.h"

#include "core/MessageStores.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Lists one child's text for every message in store order, which lets a test compare order and
// content at once. A message without that child adds an empty text.
std::vector<std::string> childTexts(const XmlNode& root, const char* child) {
    std::vector<std::string> out;
    for (const XmlNode* message : root.children())
        out.push_back(message->childText(child).str());
    return out;
}

// A null status leaves out the smsStatus element altogether, which is a different case from an
// element with an empty status.
std::string recipient(const char* msisdn, const char* msgId, const char* status) {
    std::string r = "<Recipient msisdn=\"" + std::string(msisdn) + "\" msgID=\"" + msgId + "\">";
    if (status)
        r += "<smsStatus status=\"" + std::string(status) + "\"/>";
    return r + "</Recipient>";
}

} // namespace

TEST(MessageStores, IncomingMessageIsAnUnreadCopy) {
    MessageStores stores;
    const auto mo =
        tree("<MO><Message msisdn=\"2782\" msgID=\"7\" mdt=\"2002-03-04 14:05:33\">hi</Message>"
             "<Message msgID=\"8\">yo</Message></MO>");
    for (const XmlNode* child : mo->children())
        stores.addIncoming(*child);
    ASSERT_EQ(stores.inbox().children().count(), 2);
    const XmlNode& first = *stores.inbox().children().first();
    EXPECT_EQ(first.text(), "hi");
    EXPECT_EQ(first.childText("status"), "1");
    EXPECT_EQ(first.parent(), &stores.inbox());
    EXPECT_NE(&first, mo->children().first());
}

// The expected dispStatus is a sum of flags over the recipients: 1 for pending (-1 and -2), 2 for
// delivered (0), 4 for failed (other codes here). With -2 and 17 that is 1 + 4 = 5. A recipient
// without a status counts as delivered, and a message without recipients gives 0.
struct FlagsCase {
    const char* name;
    std::vector<const char*> codes; // null: a recipient without smsStatus
    const char* expected;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter;
// otherwise it would show the bytes of the struct.
void PrintTo(const FlagsCase& c, std::ostream* out) {
    *out << c.name;
}

class DeliveryFlags : public testing::TestWithParam<FlagsCase> {};

TEST_P(DeliveryFlags, OverRecipientsOfAnOutboxLoad) {
    std::string answer = "<Response><Message mdt=\"1\">t";
    int id = 0;
    for (const char* code : GetParam().codes)
        answer += recipient("27", std::to_string(++id).c_str(), code);
    answer += "</Message></Response>";
    MessageStores stores;
    stores.replaceOutbox(*tree(answer));
    ASSERT_EQ(stores.outbox().children().count(), 1);
    EXPECT_EQ(stores.outbox().children().first()->childText("dispStatus"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, DeliveryFlags,
                         testing::Values(FlagsCase{"PendingAndDelivered", {"-2", "0"}, "3"},
                                         FlagsCase{"DeliveredAndFailed", {"0", "17"}, "6"},
                                         FlagsCase{"PendingAndFailed", {"-2", "17"}, "5"},
                                         FlagsCase{"AllThree", {"-1", "0", "1"}, "7"},
                                         FlagsCase{"OnlyDelivered", {"0", "0"}, "2"},
                                         FlagsCase{"NoStatusCountsDelivered", {nullptr}, "2"},
                                         FlagsCase{"NoRecipients", {}, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

class DeliveryReports : public testing::Test {
protected:
    void SetUp() override {
        stores.replaceOutbox(
            *tree("<Response>"
                  "<Message mdt=\"2002-01-01 10:00:00\">first message text here"
                  "<Recipient msisdn=\"2781\" msgID=\"11\"><smsStatus status=\"-2\"/>"
                  "</Recipient>"
                  "<Recipient msisdn=\"2782\" msgID=\"12\" mdt=\"x\"/>"
                  "</Message>"
                  "<Message mdt=\"2002-01-02 10:00:00\">second"
                  "<Recipient msisdn=\"2783\" msgID=\"11\"><smsStatus status=\"-2\"/>"
                  "</Recipient></Message></Response>"));
    }
    XmlNode& message(int index) { return *stores.outbox().children().items()[index]; }

    MessageStores stores;
};

TEST_F(DeliveryReports, TheLastRecipientWithTheIdAndMdtTakesTheStatus) {
    const int matched =
        stores.applyDeliveryReports(*tree("<MT><Report msgID=\"11\" mdt=\"\" device=\"pc\">"
                                          "<smsStatus status=\"0\" smsStatusText=\"ok\"/>"
                                          "</Report></MT>"));
    EXPECT_EQ(matched, 1);
    const XmlNode* second = message(1).find("Recipient");
    EXPECT_EQ(second->childText("NewDR"), "TRUE");
    // Where the report was delivered goes with the recipient, for the notice.
    EXPECT_EQ(second->childText("device"), "pc");
    EXPECT_EQ(second->find("smsStatus")->childText("status"), "0");
    EXPECT_EQ(second->find("smsStatus")->childText("smsStatusText"), "ok");
    EXPECT_EQ(message(1).childText("dispStatus"), "2");
    // The first message's recipient with the same id stays as it was.
    EXPECT_EQ(message(0).find("Recipient")->childText("NewDR"), "");
    EXPECT_EQ(message(0).childText("dispStatus"), "3");
}

TEST_F(DeliveryReports, MdtMustMatchAndAMissingStatusIsMade) {
    const int matched = stores.applyDeliveryReports(
        *tree("<MT><Report msgID=\"12\" mdt=\"\"><smsStatus status=\"0\"/></Report>"
              "<Report msgID=\"12\" mdt=\"x\"><smsStatus status=\"17\"/></Report>"
              "<Report msgID=\"99\" mdt=\"\"><smsStatus status=\"0\"/></Report></MT>"));
    EXPECT_EQ(matched, 1);
    const XmlNode* made = message(0).find("msgID", "12")->parent();
    EXPECT_EQ(made->find("smsStatus")->childText("status"), "17");
    EXPECT_EQ(made->childText("NewDR"), "TRUE");
    EXPECT_EQ(message(0).childText("dispStatus"), "5");
}

TEST_F(DeliveryReports, AReportWithoutStatusOnlyMarksTheRecipient) {
    EXPECT_EQ(stores.applyDeliveryReports(*tree("<MT><Report msgID=\"11\" mdt=\"\"/></MT>")), 1);
    EXPECT_EQ(message(1).find("Recipient")->childText("NewDR"), "TRUE");
    EXPECT_EQ(message(1).find("status")->text(), "-2");
    EXPECT_EQ(message(1).childText("dispStatus"), "1");
}

TEST(InboxLoad, MergesByMsgIdAndOpensOnlyUnreadNewMessages) {
    MessageStores stores;
    const auto mo = tree("<Message msgID=\"5\" mdt=\"2002-01-01 09:00:00\">old text</Message>");
    XmlNode& known = stores.addIncoming(*mo);
    std::vector<std::string> opened;
    stores.mergeInbox(
        *tree("<Response>"
              "<Message msgID=\"6\" mdt=\"2002-01-03 09:00:00\" readInd=\"0\">c</Message>"
              "<Message msgID=\"7\" mdt=\"2002-01-02 09:00:00\" readInd=\"-1\">b</Message>"
              "<Message msgID=\"5\" mdt=\"2002-01-01 09:00:00\">new text</Message>"
              "</Response>"),
        [&](XmlNode& message) { opened.push_back(message.text().str()); });
    ASSERT_EQ(stores.inbox().children().count(), 3);
    EXPECT_EQ(stores.inbox().children().first(), &known);
    EXPECT_EQ(known.text(), "new text");
    // New messages come in ascending order of mdt, marked as loaded.
    EXPECT_EQ(childTexts(stores.inbox(), "msgID"), (std::vector<std::string>{"5", "7", "6"}));
    EXPECT_EQ(stores.inbox().children().last()->childText("dispStatus"), "0");
    EXPECT_EQ(opened, std::vector<std::string>{"c"});
}

TEST(InboxLoad, ADuplicateWithinOneAnswerIsMergedToo) {
    MessageStores stores;
    std::vector<std::string> opened;
    stores.mergeInbox(*tree("<Response><Message msgID=\"1\" mdt=\"1\">a</Message>"
                            "<Message msgID=\"1\" mdt=\"2\">b</Message></Response>"),
                      [&](XmlNode& message) { opened.push_back(message.text().str()); });
    ASSERT_EQ(stores.inbox().children().count(), 1);
    EXPECT_EQ(stores.inbox().children().first()->text(), "b");
    EXPECT_EQ(stores.inbox().children().first()->childText("dispStatus"), "0");
    // Opened once it is all in: with what the answer says last.
    EXPECT_EQ(opened, std::vector<std::string>{"b"});
}

// A message nested inside another is matched as the message that holds it: replacing the outer
// message destroys the inner one, which a later message of the same answer would otherwise
// still be copied into.
TEST(InboxLoad, AMessageInsideAMessageIsMergedAsTheOneThatHoldsIt) {
    MessageStores stores;
    const auto answer = tree("<Response><Message mdt=\"1\" msgID=\"Y\">"
                             "<Message mdt=\"2\" msgID=\"X\"/></Message></Response>");
    stores.mergeInbox(*answer, nullptr);
    stores.mergeInbox(*answer, nullptr);
    ASSERT_EQ(stores.inbox().children().count(), 2);
    for (const XmlNode* message : stores.inbox().children())
        EXPECT_EQ(message->nameRef(), "Message");
}

TEST(OutboxLoad, ReplacesLocalRecordsAndTellsTheListener) {
    MessageStores stores;
    XmlNode& local = stores.outbox().addChild("Message", "pending");
    local.addChild("newSent", "TRUE");
    std::vector<const XmlNode*> removed;
    stores.setRemovalListener([&](const XmlNode& message) { removed.push_back(&message); });
    stores.replaceOutbox(*tree("<Response><Message mdt=\"2\">b</Message>"
                               "<Message mdt=\"1\">a</Message></Response>"));
    EXPECT_EQ(removed, std::vector<const XmlNode*>{&local});
    EXPECT_EQ(childTexts(stores.outbox(), "mdt"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(stores.outbox().name(), "outbox");
}

TEST(EraseAnswer, RemovesOnlyConfirmedMessagesByMdt) {
    MessageStores stores;
    for (const char* mdt : {"a", "b", "c"})
        stores.inbox().addChild("Message", mdt).addChild("mdt", mdt);
    int notified = 0;
    stores.setRemovalListener([&](const XmlNode&) { ++notified; });
    const int removed = stores.removeErased(
        stores.inbox(),
        *tree("<Response><Message mdt=\"a\" rc=\"0\"/><Message mdt=\"b\" rc=\"1\"/>"
              "<Message mdt=\"c\" rc=\"0\"/><Message mdt=\"zz\" rc=\"0\"/></Response>"));
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(childTexts(stores.inbox(), "mdt"), std::vector<std::string>{"b"});
}

// The service's list after an erase in doubt: only what was asked for and is no longer listed
// goes; a message asked for but still listed, or not asked for at all, stays.
TEST(EraseInDoubt, RemovesOnlyAskedMessagesTheServiceNoLongerLists) {
    MessageStores stores;
    for (const char* mdt : {"a", "b", "c", "d"})
        stores.outbox().addChild("Message", mdt).addChild("mdt", mdt);
    int notified = 0;
    stores.setRemovalListener([&](const XmlNode&) { ++notified; });
    const int removed = stores.removeUnlisted(
        stores.outbox(), {"a", "b", "c", "gone long ago"},
        *tree("<Response><Message mdt=\"b\">b</Message><Message mdt=\"d\">d</Message>"
              "<Message mdt=\"e\">new</Message></Response>"));
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(childTexts(stores.outbox(), "mdt"), (std::vector<std::string>{"b", "d"}));
}

TEST(MessageStoresClear, EmptiesBothAndTellsTheListenerOfEach) {
    MessageStores stores;
    stores.inbox().addChild("Message", "in");
    stores.outbox().addChild("Message", "out");
    std::vector<std::string> removed;
    // The text is read inside the callback, so the listener has to be called while the message is
    // still whole. The inbox is emptied before the outbox.
    stores.setRemovalListener([&](const XmlNode& m) { removed.push_back(m.text().str()); });
    stores.clear();
    EXPECT_TRUE(stores.inbox().children().isEmpty());
    EXPECT_TRUE(stores.outbox().children().isEmpty());
    EXPECT_EQ(removed, (std::vector<std::string>{"in", "out"}));
}

namespace {

// Every node below a stored message names the node that holds it, at the right depth, so that a
// walk up from a recipient (a report's match) stays inside the store.
void expectLinkedUnder(const XmlNode& node) {
    for (const XmlNode* child : node.children()) {
        EXPECT_EQ(child->parent(), &node) << child->nameRef().str();
        EXPECT_EQ(child->depth(), node.depth() + 1) << child->nameRef().str();
        expectLinkedUnder(*child);
    }
}

std::vector<std::string> texts(const XmlNode& store) {
    std::vector<std::string> out;
    for (const XmlNode* message : store.children())
        out.push_back(message->text().str());
    return out;
}

} // namespace

struct TakenLoadCase {
    const char* what;
    std::string answer;
    std::vector<std::string> inbox;  // merged into an inbox that holds msgID 1 as "old"
    std::vector<std::string> outbox; // the outbox it replaces
};

TEST(Loads, StoredMessagesStayWholeOnceTheirAnswerIsGone) {
    const TakenLoadCase cases[] = {
        {"plain messages, one of them known",
         "<Response><Message msgID=\"2\" mdt=\"2\">" + recipient("2782", "2", "0") +
             "b</Message><Message msgID=\"1\" mdt=\"1\">" + recipient("2783", "1", nullptr) +
             "a</Message></Response>",
         {"a", "b"},
         {"a", "b"}},
        {"a message inside another beside a plain one",
         "<Response><Message msgID=\"3\" mdt=\"1\">a</Message><Message msgID=\"Y\" mdt=\"3\">"
         "<Message msgID=\"X\" mdt=\"2\"/>y</Message></Response>",
         {"old", "a", "", "y"},
         {"a", "", "y"}},
        {"the known msgID twice",
         "<Response><Message msgID=\"1\" mdt=\"1\">a</Message>"
         "<Message msgID=\"1\" mdt=\"2\">b</Message></Response>",
         {"b"},
         {"a", "b"}},
        {"a new msgID twice",
         "<Response><Message msgID=\"2\" mdt=\"1\">a</Message>"
         "<Message msgID=\"2\" mdt=\"2\">b</Message></Response>",
         {"old", "b"},
         {"a", "b"}},
        {"messages in an element that lies in another holding messages, equal times in document "
         "order",
         "<Response><Messages><Message msgID=\"2\" mdt=\"5\">b</Message>"
         "<Message msgID=\"3\" mdt=\"4\">c</Message></Messages>"
         "<Message msgID=\"4\" mdt=\"5\">d</Message><Message msgID=\"5\" mdt=\"4\">e</Message>"
         "</Response>",
         {"old", "c", "e", "b", "d"},
         {"c", "e", "b", "d"}},
    };
    for (const TakenLoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        MessageStores stores;
        stores.mergeInbox(*tree("<Response><Message msgID=\"1\" mdt=\"0\">old</Message>"
                                "</Response>"),
                          nullptr);
        const XmlNode* known = stores.inbox().children().first();
        stores.mergeInbox(*tree(c.answer), nullptr);
        stores.replaceOutbox(*tree(c.answer));
        EXPECT_EQ(texts(stores.inbox()), c.inbox);
        EXPECT_EQ(texts(stores.outbox()), c.outbox);
        EXPECT_EQ(stores.inbox().children().first(), known);
        // Every message new to a store is marked, the known one keeping what the answer says.
        for (const XmlNode* message : stores.inbox().children()) {
            if (message != known) {
                EXPECT_EQ(message->childText("dispStatus"), "0") << message->text().str();
            }
        }
        for (const XmlNode* message : stores.outbox().children())
            EXPECT_FALSE(message->childText("dispStatus").isEmpty()) << message->text().str();
        expectLinkedUnder(stores.inbox());
        expectLinkedUnder(stores.outbox());
    }
}
