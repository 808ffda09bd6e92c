/*
 * Feeds hand-written poll answers to the main window's message windows and checks what becomes of
 * them. Received messages go to the inbox, each with a viewer and perhaps a sound; delivery
 * reports are matched to sent messages in the outbox and raise a notice. The last two tests end
 * the session, by logout, by clearing the stores or by exit, and expect viewers and stores to be
 * empty afterwards. No service is asked: pollAnswer() parses the text, passes the tree on and
 * pumps the queue.
 */
#include "AppFixture.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "shell/Controls.h"
#include "shell/SkinListView.h"

#include <memory>
#include <string>

namespace {

// The received messages and delivery reports of a poll answer, handed to the main window's
// message windows as the poll's answer handler does.
class PollMessagesTest : public AppFixture {
protected:
    void pollAnswer(const std::string& text) {
        XmlNode root;
        String body(text);
        ASSERT_TRUE(root.parse(body));
        main().messageWindows().pollAnswer(root);
        pump();
    }
    // The notice can be found even while it is hidden: the test with an empty report list asks it
    // after no report has come.
    DeliveryNotice& notice() {
        return *qobject_cast<DeliveryNotice*>(main().findFloating(DeliveryNotice::templateId));
    }
};

} // namespace

struct ReceiveCase {
    const char* what;
    int sound; // the profile's sound setting
    const char* answer;
    int received;
    int played;
};

TEST_F(PollMessagesTest, EachReceivedMessageIsUnreadWithAViewerAndTheSoundWhenOn) {
    const ReceiveCase cases[] = {
        {"two with the sound on", 1,
         "<Response><rc>0</rc><MO>"
         "<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" msgID=\"1\">hi</Message>"
         "<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:06:00\" msgID=\"2\">yo</Message>"
         "</MO></Response>",
         2, 2},
        {"one with the sound off", 0,
         "<Response><MO><Message msisdn=\"1\" msgID=\"1\">hi</Message></MO></Response>", 1, 0},
    };
    logIn();
    auto* messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    ASSERT_NE(messages, nullptr);
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One login serves all cases, so each begins by emptying the stores and closing the
        // viewers of the last. Without this the second case would count 3 messages instead of 1.
        main().messageWindows().loggedOut();
        pump();
        sound.played = 0;
        main().session().profile.sound = c.sound;
        // The sound setting has to be in the profile before this, since it is consulted as the
        // messages arrive.
        pollAnswer(c.answer);
        ASSERT_EQ(main().inbox().children().count(), c.received);
        EXPECT_EQ(main().inbox().children().first()->childText("status"), "1");
        EXPECT_EQ(openViewers().size(), static_cast<size_t>(c.received));
        EXPECT_EQ(sound.played, c.played);
        // Checking the control and then sending its command stands in for a person's click, and
        // makes the panel list the inbox.
        setControlChecked(messages->control(MessagesPanel::receivedId), true);
        messages->send(MSG_COMMAND, MessagesPanel::receivedId, 0);
        EXPECT_EQ(messages->list()->count(), c.received);
    }
}

TEST_F(PollMessagesTest, ReportsUpdateTheOutboxAndShowTheNotice) {
    logIn();
    XmlNode& sent = main().outbox().addChild("Message", "hello there");
    sent.addChild("mdt", "2002-03-04 14:05:33");
    XmlNode& recipient = sent.addChild("Recipient");
    recipient.addChild("msisdn", "27821110002");
    // The report below names this msgID, and that is how it finds the recipient; the new status is
    // then kept on the message that holds the recipient.
    recipient.addChild("msgID", "77");
    recipient.addChild("device", "pc");
    pollAnswer("<Response><MT><Report msgID=\"77\" mdt=\"\"><smsStatus status=\"0\"/></Report>"
               "</MT></Response>");
    EXPECT_EQ(sent.childText("dispStatus"), "2");
    EXPECT_TRUE(notice().noticeShown());
    // No contact is known for 27821110002, so the notice names it by its last four digits.
    EXPECT_EQ(notice().noticeText(), "delivered::#0002\n''hello there...''");
}

TEST_F(PollMessagesTest, AnEmptyReportListShowsNothing) {
    logIn();
    pollAnswer("<Response><MT/></Response>");
    EXPECT_FALSE(notice().noticeShown());
}

struct SessionEndCase {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing and get
    // the window as an argument.
    void (*end)(MainWindow& main);
    // Whether the program ends the session this way, redrawing the received list at once; the
    // stores alone are emptied by no command, so no list of theirs is shown then.
    bool endsTheSession;
};

TEST_F(PollMessagesTest, TheEndOfTheSessionClosesTheViewersAndEmptiesTheStores) {
    const SessionEndCase cases[] = {
        {"logout", [](MainWindow& main) { main.logout(); }, true},
        {"the stores emptied",
         [](MainWindow& main) { main.messageWindows().messageStores().clear(); }, false},
    };
    auto* messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    ASSERT_NE(messages, nullptr);
    for (const SessionEndCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The login is inside the loop because the first case logs out, and the next needs a
        // session again.
        logIn();
        pollAnswer("<Response><MO><Message msisdn=\"1\" msgID=\"1\">a</Message>"
                   "<Message msisdn=\"2\" msgID=\"2\">b</Message></MO></Response>");
        // The poll answer fills the inbox alone, so a sent message is added by hand; otherwise the
        // check for an empty outbox would prove nothing.
        main().outbox().addChild("Message", "sent").addChild("Recipient").addChild("msisdn", "3");
        ASSERT_EQ(openViewers().size(), 2u);
        if (c.endsTheSession) {
            setControlChecked(messages->control(MessagesPanel::receivedId), true);
            messages->send(MSG_COMMAND, MessagesPanel::receivedId, 0);
            ASSERT_EQ(messages->list()->count(), 2);
        }
        c.end(main());
        // The viewers are counted after the queue has run, so closing that is merely posted is
        // done by then.
        pump();
        EXPECT_TRUE(openViewers().empty());
        EXPECT_TRUE(main().inbox().children().isEmpty());
        EXPECT_TRUE(main().outbox().children().isEmpty());
        if (c.endsTheSession) {
            EXPECT_EQ(messages->list()->count(), 0);
        }
    }
}

// Exit ends the session the same way, and the program with it: a fixture of its own.
TEST_F(PollMessagesTest, ExitWithViewersOpenClosesThem) {
    logIn();
    pollAnswer("<Response><MO><Message msisdn=\"1\" msgID=\"1\">a</Message>"
               "<Message msisdn=\"2\" msgID=\"2\">b</Message></MO></Response>");
    ASSERT_EQ(openViewers().size(), 2u);
    // The command is only queued here; the pump carries it out.
    main().postCommand(CMD_EXIT);
    pump();
    EXPECT_TRUE(openViewers().empty());
    EXPECT_TRUE(main().inbox().children().isEmpty());
}
