#include "MessagesView.h"
#include "ServiceFixture.h"
#include "messaging/ComposePanel.h"
#include "messaging/ContactsPanel.h"
#include "messaging/MessagesPanel.h"
#include "session/ErrorPanel.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"

#include <algorithm>

namespace {

class SendTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        if (HasFatalFailure())
            return;
        showPanel(115);
        compose = dynamic_cast<ComposePanel*>(main().findPanel(115));
        ASSERT_NE(compose, nullptr);
    }

    void type(const char* text) {
        QTest::keyClicks(compose->edit(), QString::fromUtf8(text));
        pump();
    }
    // Presses "sms" and waits for the send's answer.
    void pressSms() {
        compose->button()->click();
        pump();
        ASSERT_TRUE(settled(sendWorker()));
    }
    RequestWorker& sendWorker() { return main().worker(MainWindow::SendWorker); }
    const XmlNode* record(int index) { return main().outbox().children().items()[index]; }
    // The messages ben's inbox holds, as the service lists them.
    std::string bensInbox() {
        const std::string skey = zupd->login(demo::ben, demo::benPassword);
        return zupd->post("/app/inbox.asp", sessionOf(demo::ben, skey)).body;
    }

    MessagesPanel* messages() {
        return dynamic_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    }
    // The tip the pointer on a row of the messages list brings up.
    std::string tipAt(int row) {
        messages()->hoverAt(messages()->list()->rowRect(row).topLeft() + QPoint(10, 2));
        return messages()->tipText().str();
    }
    // Polled as the timer does, each poll's answer handled before the next one starts.
    bool pollUntil(const std::function<bool()>& condition, const char* what) {
        RequestWorker& poller = main().worker(MainWindow::PollWorker);
        return waitFor(
            [&] {
                if (condition())
                    return true;
                if (main().poll(false, false))
                    settled(poller);
                return false;
            },
            what);
    }

    ComposePanel* compose = nullptr;
};

TEST_F(SendTest, TypedNumberBecomesTheOnlyRecipientAndIsNotSent) {
    // Picked before the typing starts, to show that a typed number replaces earlier choices and is
    // not added to them.
    main().recipients().appendNumber("27820000001", "someone-picked");
    type("0821110002 word");
    EXPECT_TRUE(compose->numberDetected());
    ASSERT_EQ(main().recipients().count(), 1);
    EXPECT_EQ(main().recipients().entries().first()->childText("msisdn"), "0821110002");

    pressSms();
    // Only the number is cut out, so the space behind it is sent as %20. find gives -1 when
    // nothing matches.
    EXPECT_NE(sendWorker().body().find("&msg=%20word&"), -1) << sendWorker().body().text();
    EXPECT_NE(sendWorker().body().find("&toNRs=0821110002"), -1);
    EXPECT_EQ(sendWorker().body().find("toCTs"), -1);
    EXPECT_EQ(main().statusText().text().str(), "sent");
    // The text and the recipients are cleared after a successful send, so the next message starts
    // from nothing.
    EXPECT_TRUE(main().composeText().isEmpty());
    EXPECT_TRUE(main().recipients().isEmpty());
    EXPECT_EQ(compose->button()->caption(), "sms");
    EXPECT_TRUE(compose->button()->isEnabled());

    ASSERT_EQ(main().outbox().children().count(), 1);
    const XmlNode* sent = record(0);
    EXPECT_EQ(sent->text(), " word");
    EXPECT_EQ(sent->find("newSent"), nullptr);
    EXPECT_EQ(sent->childText("dispStatus"), "1");
    const XmlNode* recipient = sent->find("Recipient");
    EXPECT_FALSE(recipient->childText("msgID").isEmpty());
    EXPECT_EQ(recipient->find("smsStatus")->childText("smsStatusText"), "pending");
    EXPECT_NE(bensInbox().find(" word"), std::string::npos);
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(SendTest, PickedContactsAreNamedByTheirIds) {
    // Written first, then the two demo contacts picked in the contacts panel and sent from there.
    type("hello both");
    auto* contacts = dynamic_cast<ContactsPanel*>(main().findPanel(ContactsPanel::templateId));
    ASSERT_NE(contacts, nullptr);
    // The contacts are fetched by the panel's own worker; until it is done the list may not hold
    // its rows yet.
    ASSERT_TRUE(settled(contacts->worker()));
    showPanel(ContactsPanel::templateId);
    SkinList* list = contacts->list();
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row)
        click(list->viewport(), list->visualItemRect(list->item(row)).center());
    pump();
    EXPECT_EQ(controlText(contacts->control(ContactsPanel::buttonId)), "send");
    // Each id is encoded on its own; the ";" between them stays.
    const std::string expected =
        "&toCTs=" + formEncode(contacts->contactAt(0)->childText("ctGUID").str()) + ";" +
        formEncode(contacts->contactAt(1)->childText("ctGUID").str());
    static_cast<SkinButton*>(contacts->control(ContactsPanel::buttonId))->click();
    pump();
    ASSERT_TRUE(settled(sendWorker()));
    EXPECT_EQ(shownPanel(), 115);
    const String body = sendWorker().body();
    // Comparing the end of the body shows that the contact ids come last and are complete, with
    // nothing following them.
    EXPECT_EQ(body.right(int(expected.size())), String(expected)) << body.text();
    EXPECT_EQ(body.find("&toNRs="), -1);
    // Both were delivered as contacts of Ann: accepted, each with its message id.
    const SortedNodeList recipients = main().outbox().children().first()->findAll("Recipient");
    ASSERT_EQ(recipients.count(), 2);
    for (const XmlNode* recipient : recipients)
        EXPECT_FALSE(recipient->childText("msgID").isEmpty());
}

TEST_F(SendTest, RefusedRecipientIsMarkedFailedWithTheServiceText) {
    main().recipients().appendNumber("0821110002");
    // A number the service refuses, next to a good one. The typed text has no number in front, so
    // both entries stay.
    main().recipients().appendNumber("0999");
    type("two of us");
    pressSms();
    const XmlNode* sent = record(0);
    EXPECT_EQ(sent->childText("dispStatus"), "5");
    const SortedNodeList recipients = sent->findAll("Recipient");
    ASSERT_EQ(recipients.count(), 2);
    // The second recipient in the order they were added, which is the refused 0999.
    const XmlNode* refused = *++recipients.begin();
    EXPECT_EQ(refused->childText("dispStatus"), "4");
    const XmlNode* status = refused->find("smsStatus");
    EXPECT_NE(status->childText("status"), "0");
    EXPECT_FALSE(status->childText("status").isEmpty());
    EXPECT_EQ(status->childText("smsStatusText"), "invalid number");
    EXPECT_FALSE(status->childText("smsStatusDate").isEmpty());
    EXPECT_EQ((*recipients.begin())->childText("dispStatus"), "1");
}

// A fault that loses the answer of a send, and the reason its record then reads.
struct LostAnswerCase {
    const char* fault;
    const char* count; // the attempts it spoils: a send cut off after it went is not retried
    std::vector<std::string> reasons;
};

TEST_F(SendTest, ASendWhoseAnswerIsLostIsMarkedFailedAndTakesNoLaterAnswer) {
    const LostAnswerCase cases[] = {
        {"empty", "4", {"invalid server response"}},
        {"no-response", "4", {"invalid server response"}},
        {"broken-xml", "4", {"invalid server response"}},
        // Served after the page ran: the service has sent it, the client cannot know.
        {"delay", "1", {"the request has timed out"}},
        {"reset", "1", {"connection with server reset", "connection with server terminated"}},
    };
    for (const LostAnswerCase& c : cases) {
        SCOPED_TRACE(c.fault);
        // The last case's "sent" gives way to the idle text, as its timer does.
        main().fireTimer(TIMER_STATUS_TEXT);
        const std::string lostText = std::string("lost to ") + c.fault;
        const std::string foundText = std::string("found after ") + c.fault;
        const std::chrono::milliseconds timeout = sendWorker().timeout();
        if (std::string_view(c.fault) == "delay") {
            zupd->admin({"fault", "dsms.asp", "delay", "--ms", "4000", "--count", c.count});
            sendWorker().setTimeout(std::chrono::seconds(1));
        } else {
            zupd->admin({"fault", "dsms.asp", c.fault, "--count", c.count});
        }
        showPanel(115);
        type(("0821110002 " + lostText).c_str());
        pressSms();
        sendWorker().setTimeout(timeout);
        EXPECT_NE(shownError(), "");
        EXPECT_NE(main().statusText().text().str(), "sent");
        EXPECT_TRUE(compose->button()->isEnabled());

        showPanel(115);
        type(("0821110002 " + foundText).c_str());
        pressSms();
        EXPECT_EQ(main().statusText().text().str(), "sent");
        // Ben's handset reports the second message; the report reaches its own record.
        ASSERT_EQ(main().outbox().children().last()->text().str(), " " + foundText);
        EXPECT_TRUE(pollUntil(
            [&] { return main().outbox().children().last()->childText("dispStatus") == "2"; },
            "the second message delivered"));

        // The sent view, newest first: the lost one reads failed, with the transfer's reason.
        showPanel(MessagesPanel::templateId);
        showMessagesView(*messages(), true);
        ASSERT_GE(messages()->list()->count(), 2);
        EXPECT_TRUE(tipAt(0).starts_with("delivered ")) << tipAt(0);
        EXPECT_TRUE(tipAt(0).ends_with(foundText + "''")) << tipAt(0);
        // Equal times keep the store's order, and an earlier case's delivery may share the lost
        // send's time: the lost one is found by its text.
        std::string lostTip;
        for (int row = 1; row < messages()->list()->count() && lostTip.empty(); ++row) {
            if (tipAt(row).ends_with(lostText))
                lostTip = tipAt(row);
        }
        ASSERT_NE(lostTip, "") << "a row of " << lostText;
        EXPECT_TRUE(std::any_of(c.reasons.begin(), c.reasons.end(), [&](const std::string& reason) {
            return lostTip.starts_with("error: " + reason + "\r\n");
        })) << lostTip;
    }
}

TEST_F(SendTest, ASendTheServiceNeverSawFailsAtOnceAndShiftsNoLaterReport) {
    zupd->stop();
    type("27820000001 down test");
    pressSms();
    EXPECT_EQ(shownError(), "comms error\r\ncould not connect to server");
    ASSERT_EQ(main().outbox().children().count(), 1);
    const XmlNode* failed = record(0);
    EXPECT_EQ(failed->find("newSent"), nullptr);
    EXPECT_EQ(failed->childText("dispStatus"), "5");
    EXPECT_EQ(failed->find("smsStatus")->childText("errShortText"), "could not connect to server");
    EXPECT_TRUE(compose->button()->isEnabled());

    // The service is back on the same ports: two messages to Ben. Each answer stamps its own
    // record, and each record is followed to its own delivery report.
    zupd->startAgain();
    for (const char* text : {"0821110002 first", "0821110002 second"}) {
        showPanel(115);
        type(text);
        pressSms();
    }
    ASSERT_EQ(main().outbox().children().count(), 3);
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(record(index)->find("newSent"), nullptr);
        EXPECT_FALSE(record(index)->find("Recipient")->childText("msgID").isEmpty());
    }
    EXPECT_NE(record(1)->find("Recipient")->childText("msgID"),
              record(2)->find("Recipient")->childText("msgID"));
    const bool delivered = pollUntil(
        [&] {
            return record(1)->childText("dispStatus") == "2" &&
                   record(2)->childText("dispStatus") == "2";
        },
        "both messages to Ben delivered");
    EXPECT_TRUE(delivered) << "first " << record(1)->childText("dispStatus").text() << ", second "
                           << record(2)->childText("dispStatus").text();
    EXPECT_EQ(record(0)->childText("dispStatus"), "5");
    EXPECT_EQ(requests("dsms.asp").size(), 2u);
}

TEST_F(SendTest, ARefusedSendIsSentOnceAndItsReasonStaysInView) {
    zupd->admin({"set-status", demo::ann, "2"}); // receive only, as the service now knows
    type("0821110002 refused");
    pressSms();
    // A refusal is a real answer, so it must not be retried as a lost connection would be.
    EXPECT_EQ(requests("dsms.asp").size(), 1u);
    EXPECT_NE(shownError().find("this account may not send messages"), std::string::npos)
        << shownError();
    EXPECT_NE(main().statusText().text().str(), "sent");
    ASSERT_EQ(main().outbox().children().count(), 1);
    // The refusal settles the record like a success does, so no later answer can be applied to it.
    EXPECT_EQ(record(0)->find("newSent"), nullptr);
    EXPECT_EQ(record(0)->childText("dispStatus"), "5");
    EXPECT_EQ(record(0)->find("smsStatus")->childText("errShortText"),
              "this account may not send messages");
    EXPECT_TRUE(compose->button()->isEnabled());
}

TEST_F(SendTest, NoRecipientsShowsThePickerAndABusySendIgnoresMore) {
    type("nobody yet");
    compose->button()->click();
    pump();
    EXPECT_EQ(shownPanel(), 129);
    // Without recipients nothing is sent and no record is made, and the text is kept for when they
    // have been picked.
    EXPECT_EQ(main().composeText(), "nobody yet");
    EXPECT_TRUE(main().outbox().children().isEmpty());

    // Holds the first answer back for 400 ms, so that the second MSG_SEND arrives while the worker
    // is busy.
    zupd->admin({"fault", "dsms.asp", "delay", "--ms", "400"});
    main().recipients().appendNumber("0821110002");
    main().post(MSG_SEND, 0, 0);
    pump();
    EXPECT_EQ(compose->button()->caption(), "sending");
    EXPECT_FALSE(compose->button()->isEnabled());
    main().setComposeText("second");
    main().recipients().appendNumber("0821110002");
    main().post(MSG_SEND, 0, 0);
    pump();
    EXPECT_EQ(main().outbox().children().count(), 1);
    // The ignored send adds no record and leaves its text in place, so the user can send it later.
    EXPECT_EQ(main().composeText(), "second");
    ASSERT_TRUE(settled(sendWorker()));
    pump();
    EXPECT_TRUE(compose->button()->isEnabled());
}

} // namespace
