#include "MessagesView.h"
#include "ParsedTree.h"
#include "SentMessages.h"
#include "ServiceFixture.h"
#include "app/MainWindow.h"
#include "messaging/ComposePanel.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinListView.h"

#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The program logged in through its login panel against zupd, sending and receiving as a
// person does; the other account is played by the test over HTTP. Where the service cannot
// produce a case (a failed report, a suggested reply), the test hands the program the poll
// answer or the message itself.
class MessagingLoopTest : public ServiceFixture {
protected:
    // The other account polls once, so the service counts it online.
    void pollAs(const std::string& cn, const std::string& skey) {
        zupd->get("/app/poll.asp?" + sessionOf(cn, skey) + "&av=2.2.5.1");
    }
    void sendAs(const std::string& cn, const std::string& skey, const std::string& text,
                const std::string& to) {
        const Reply reply =
            zupd->post("/app/dsms.asp",
                       sessionOf(cn, skey) + "&msg=" + formEncode(text) + "&sci=3&toNRs=" + to);
        ASSERT_EQ(reply.status, 200);
    }
    bool pollNow() {
        main().poll(false, false);
        return waitForIdle();
    }
    // Polls until the program holds this many received messages.
    bool pollUntilReceived(int count) {
        return waitFor(
            [&] {
                pollNow();
                return main().inbox().children().count() >= count;
            },
            "received messages");
    }
    // A poll answer, handed to the message windows as the poll's answer handler does.
    void pollAnswer(const std::string& text) {
        auto root = tree(text);
        main().messageWindows().pollAnswer(*root, MessageWindows::takeReceived(*root));
        pump();
    }
    MessagesPanel& messages() {
        return *qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    }
    DeliveryNotice& notice() {
        return *qobject_cast<DeliveryNotice*>(main().findFloating(DeliveryNotice::templateId));
    }
    ComposePanel& compose() { return *qobject_cast<ComposePanel*>(main().findPanel(115)); }
    bool loadsDone() {
        return waitFor(
            [&] { return !messages().inboxWorker().busy() && !messages().outboxWorker().busy(); },
            "the inbox and outbox loads");
    }
    bool contactsLoaded() {
        return waitFor([&] { return main().contactsRoot().find("Contact") != nullptr; },
                       "the contacts");
    }
    void logInAsBen() {
        ASSERT_TRUE(logInAs(demo::ben, demo::benPassword));
        ASSERT_TRUE(loadsDone());
        ASSERT_TRUE(contactsLoaded());
    }
    void showReceived() {
        showPanel(MessagesPanel::templateId);
        showMessagesView(messages(), false);
    }
    void closeViewers() {
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
    }
    // Types the text into the compose panel, presses "sms" and returns what was sent.
    std::string sendFromCompose(const QString& text) {
        QTest::keyClicks(compose().edit(), text);
        pump();
        compose().button()->click();
        EXPECT_TRUE(settled({&main().worker(MainWindow::SendWorker)}));
        pump();
        return main().worker(MainWindow::SendWorker).body().str();
    }
    std::string contactId(const std::string& number) {
        const XmlNode* msisdn = main().contactsRoot().find("msisdn", number);
        return msisdn ? msisdn->findAncestor("Contact")->childText("ctGUID").str() : std::string();
    }
};

} // namespace

struct ReceiveCase {
    const char* what;
    const char* sound; // the account's sound setting, saved at the service
    std::vector<std::string> texts;
};

TEST_F(MessagingLoopTest, EachMessageThePollBringsIsUnreadInAViewerWithTheSoundWhenOn) {
    const ReceiveCase cases[] = {
        {"one with the sound on", "1", {"are you there?"}},
        {"two with the sound on", "1", {"hi", "yo"}},
        {"one with the sound off", "0", {"hello ben"}},
    };
    logInAsBen();
    const std::string ann = zupd->login(demo::ann, demo::annPassword);
    showReceived();
    for (const ReceiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        closeViewers();
        zupd->post("/app/profile.asp", "action=save&" +
                                           sessionOf(demo::ben, main().session().skey.str()) +
                                           "&ss=" + c.sound);
        ASSERT_TRUE(pollNow());
        ASSERT_EQ(main().session().profile.sound, std::stoi(c.sound));
        const int before = main().inbox().children().count();
        const int playedBefore = sound.played;
        for (const std::string& text : c.texts)
            sendAs(demo::ann, ann, text, demo::benNumber);
        const int received = static_cast<int>(c.texts.size());
        ASSERT_TRUE(pollUntilReceived(before + received));
        ASSERT_EQ(main().inbox().children().count(), before + received);

        std::vector<std::string> shown, expected;
        for (const MessageViewer* viewer : openViewers())
            shown.push_back(viewer->text().str());
        for (const std::string& text : c.texts)
            expected.push_back("Ann> " + text);
        EXPECT_EQ(shown, expected);
        for (const XmlNode* message : main().inbox().children()) {
            if (std::find(c.texts.begin(), c.texts.end(), message->text().str()) != c.texts.end()) {
                EXPECT_EQ(message->childText("status"), "1") << message->text().str();
            }
        }
        EXPECT_EQ(sound.played - playedBefore, c.sound == std::string("1") ? received : 0);
        EXPECT_EQ(messages().list()->count(), before + received);

        // A reload of the inbox merges them: no entry twice, no second viewer.
        main().send(MSG_LOGGED_IN, 0, 0);
        ASSERT_TRUE(loadsDone());
        pump();
        EXPECT_EQ(main().inbox().children().count(), before + received);
        EXPECT_EQ(openViewers().size(), c.texts.size());
    }
}

struct ReplyCase {
    const char* what;
    // Whom the message is from; empty: Ann, through the service.
    const char* from;
    const char* suggested; // the reply text the message suggests, when any
    // Decides which form of recipient is expected: the contact's id, or the bare number.
    bool fromAContact;
};

TEST_F(MessagingLoopTest, AReplyNamesAContactByItsIdAndAStrangerByTheNumber) {
    const ReplyCase cases[] = {
        {"Ann's message through the service", "", nullptr, true},
        {"a contact's message suggesting the reply", "27821110001", "re: hi", true},
        {"a stranger's message", "27829990001", nullptr, false},
    };
    logInAsBen();
    const std::string ann = zupd->login(demo::ann, demo::annPassword);
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        closeViewers();
        const std::string from = *c.from ? c.from : demo::annNumber;
        if (*c.from) {
            XmlNode message(nullptr, "Message", "from the test");
            message.addChild("msisdn", c.from);
            message.addChild("mdt", "2026-12-18 10:00:00");
            if (c.suggested)
                message.addChild("message", c.suggested);
            main().messageWindows().openViewer(
                main().messageWindows().messageStores().addIncoming(message));
            pump();
        } else {
            sendAs(demo::ann, ann, "from a contact", demo::benNumber);
            ASSERT_TRUE(waitFor(
                [&] {
                    pollNow();
                    return openViewers().size() == 1;
                },
                "a viewer"));
        }
        ASSERT_EQ(openViewers().size(), 1u);
        const int inbox = main().inbox().children().count();

        static_cast<SkinButton*>(openViewers().front()->control(MessageViewer::replyId))->click();
        pump();
        EXPECT_EQ(shownPanel(), 115);
        const std::string id = c.fromAContact ? contactId(from) : "bogus";
        ASSERT_FALSE(id.empty());
        EXPECT_EQ(onlyRecipient(), from + "/" + id);
        EXPECT_EQ(composeText(), c.suggested ? c.suggested : "");
        EXPECT_TRUE(openViewers().empty());
        EXPECT_EQ(main().inbox().children().count(), inbox) << "a reply keeps the message";

        const std::string body = sendFromCompose(QStringLiteral(" back to you"));
        const std::string toContact = "&toCTs=" + formEncode(id);
        const std::string toNumber = "&toNRs=" + from;
        EXPECT_EQ(body.find(toContact) != std::string::npos, c.fromAContact) << body;
        EXPECT_EQ(body.find(toNumber) != std::string::npos, !c.fromAContact) << body;
    }
}

struct SessionEndCase {
    const char* what;
    std::function<void()> end;
    // Whether the received list is shown before: no command of the program empties the
    // stores alone, so no list of theirs is drawn then.
    bool listShown;
};

// Each case starts the program afresh and logs in as Ben; two messages from Ann arrive in
// viewers, and the outbox holds a record.
TEST_F(MessagingLoopTest, TheEndOfTheSessionClosesTheViewersAndEmptiesTheStores) {
    const SessionEndCase cases[] = {
        {"logout from the status menu", [this] { chooseStatusMenu("logout"); }, true},
        {"the session ended by the service",
         [this] {
             zupd->admin({"end-sessions", demo::ben});
             main().poll(false, false);
             EXPECT_TRUE(waitFor([&] { return main().sessionState() == 0; }, "the logout"));
         },
         true},
        {"the stores emptied", [this] { main().messageWindows().messageStores().clear(); }, false},
        {"exit", [this] { main().postCommand(CMD_EXIT); }, true},
    };
    const std::string ann = zupd->login(demo::ann, demo::annPassword);
    for (const SessionEndCase& c : cases) {
        SCOPED_TRACE(c.what);
        restartApplication();
        logInAsBen();
        // What the earlier cases left at the service was read there; two new messages arrive.
        closeViewers();
        const int before = main().inbox().children().count();
        sendAs(demo::ann, ann, "one", demo::benNumber);
        sendAs(demo::ann, ann, "two", demo::benNumber);
        ASSERT_TRUE(pollUntilReceived(before + 2));
        ASSERT_EQ(openViewers().size(), 2u);
        main().outbox().addChild("Message", "sent").addChild("Recipient").addChild("msisdn", "3");
        if (c.listShown) {
            showReceived();
            ASSERT_EQ(messages().list()->count(), before + 2);
        }
        c.end();
        pump();
        EXPECT_TRUE(openViewers().empty());
        EXPECT_TRUE(main().inbox().children().isEmpty());
        EXPECT_TRUE(main().outbox().children().isEmpty());
        if (c.listShown) {
            EXPECT_EQ(messages().list()->count(), 0);
        }
    }
}

struct NoticeCase {
    const char* what;
    // The reports of a poll answer, for the three sent messages; null: a message Ann types to
    // Ben, who is online, followed through the service to its report.
    const char* reports;
    const char* pcDevice; // the device of the first sent message's recipient, when any
    // An index into the outbox, counted from 0: the report for message 2 changes index 1.
    int reported;         // the sent message whose state is checked
    const char* dispStatus;
    const char* text; // empty: no notice
};

TEST_F(MessagingLoopTest, TheNoticeSaysWhatTheReportsSay) {
    const std::string several =
        deliveryReport("1", "0") + deliveryReport("2", "5") + deliveryReport("3", "0");
    const std::string deliveredToPc = deliveryReport("1", "0");
    const std::string failed = deliveryReport("2", "17");
    const NoticeCase cases[] = {
        {"a message to a contact online, through the service", nullptr, nullptr, 0, "2",
         "delivered::Ben\n'' word...''"},
        {"one delivered to a pc names the recipient and quotes the start", deliveredToPc.c_str(),
         "pc", 0, "2", "delivered::#0002\n''the first twenty cha...''"},
        {"one failed without a device, with a short text", failed.c_str(), nullptr, 1, "4",
         "error:#0003\n''short...''"},
        {"several are counted", several.c_str(), nullptr, 0, "2", "3 messages\ndelivered"},
        {"an empty report list shows nothing", "", nullptr, 0, "1", ""},
    };
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    ASSERT_TRUE(loadsDone());
    pollAs(demo::ben, zupd->login(demo::ben, demo::benPassword));
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reports) {
            main().messageWindows().messageStores().replaceOutbox(*tree(threeSentMessages));
            if (c.pcDevice)
                setRecipientDevice(main().outbox(), 0, c.pcDevice);
            pollAnswer(std::string("<Response><MT>") + c.reports + "</MT></Response>");
        } else {
            showPanel(115);
            sendFromCompose(QStringLiteral("0821110002 word"));
            ASSERT_EQ(main().outbox().children().count(), 1);
            ASSERT_EQ(main().outbox().children().first()->childText("dispStatus"), "1");
            // The report follows within the service's report delay; the next poll brings it.
            ASSERT_TRUE(waitFor(
                [&] {
                    pollNow();
                    return main().outbox().children().first()->childText("dispStatus") != "1";
                },
                "the delivery report"));
        }
        EXPECT_EQ(main().outbox().children().items()[c.reported]->childText("dispStatus"),
                  c.dispStatus);
        if (!*c.text) {
            EXPECT_FALSE(notice().noticeShown());
            continue;
        }
        EXPECT_TRUE(notice().noticeShown());
        EXPECT_EQ(notice().noticeText(), c.text);
        EXPECT_EQ(controlText(notice().control(1030)).toStdString(), c.text);
        EXPECT_EQ(notice().geometry(), QRect(790, 710, 200, 60));
        EXPECT_EQ(notice().timerPeriod(DeliveryNotice::hideTimer), 6000);
        EXPECT_EQ(main().outbox().find("NewDR")->text(), "FALSE");
        EXPECT_TRUE(notice().fireTimer(DeliveryNotice::hideTimer));
        if (!c.reports) {
            showPanel(MessagesPanel::templateId);
            ASSERT_EQ(messages().list()->count(), 1);
            EXPECT_EQ(messages().list()->rowText(0).toStdString(), "Ben\t word");
        }
    }
}

// A reply or forward from a viewer, then "sms" in the compose panel it leads to.
class ReplyTest : public MessagingLoopTest {
protected:
    void SetUp() override {
        MessagingLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(logInAs(demo::ben, demo::benPassword));
        ASSERT_TRUE(loadsDone());
        sendAs(demo::ann, zupd->login(demo::ann, demo::annPassword), "see you at six",
               demo::benNumber);
        ASSERT_TRUE(waitFor(
            [&] {
                pollNow();
                return openViewers().size() == 1;
            },
            "a viewer of Ann's message"));
        compose = qobject_cast<ComposePanel*>(main().findPanel(115));
        ASSERT_NE(compose, nullptr);
    }
    void pressInViewer(int buttonId) {
        MessageViewer& viewer = *openViewers().front();
        static_cast<SkinButton*>(viewer.control(buttonId))->click();
        pump();
        ASSERT_EQ(shownPanel(), 115);
    }
    void pressSms() {
        compose->button()->click();
        pump();
        ASSERT_TRUE(settled({&main().worker(MainWindow::SendWorker)}));
        pump();
    }

    // Hides the base class's function of the same name: here compose is a pointer, while the
    // inherited helpers still call the function.
    ComposePanel* compose = nullptr;
};

TEST_F(ReplyTest, TakesNoNumberFlagFromTheTextBefore) {
    showPanel(115);
    // The space after the number completes it, so the panel marks the text as starting with a
    // number.
    QTest::keyClicks(compose->edit(), QStringLiteral("0821234567 "));
    pump();
    ASSERT_TRUE(compose->numberDetected());
    pressInViewer(MessageViewer::forwardId);
    ASSERT_EQ(main().composeText(), ">> see you at six");
    // The forwarded text has replaced the number, so a mark that stayed behind would describe text
    // that is no longer there.
    EXPECT_FALSE(compose->numberDetected());
    pressSms();
    const std::string body = main().worker(MainWindow::SendWorker).body().str();
    // The closing & belongs to the search: it shows that the message ends there and that none of
    // it was taken away as a number.
    EXPECT_NE(body.find("&msg=%3E%3E%20see%20you%20at%20six&"), std::string::npos) << body;
}

TEST_F(ReplyTest, WithNoTextSendsNothingAndSaysWhy) {
    // Requests made before the press are counted so that only a new one would change the number.
    const size_t sendsBefore = requests("dsms.asp").size();
    pressInViewer(MessageViewer::replyId);
    ASSERT_TRUE(main().composeText().isEmpty());
    // A recipient is present, which leaves the missing text as the one reason for not sending.
    ASSERT_EQ(main().recipients().count(), 1);
    pressSms();
    EXPECT_EQ(requests("dsms.asp").size(), sendsBefore);
    EXPECT_TRUE(main().outbox().children().isEmpty());
    EXPECT_EQ(main().statusText().text().str(), "the message is empty");
    EXPECT_EQ(shownPanel(), 115);
    // The panel stays shown with its button enabled, so the person can type a text and press
    // again.
    EXPECT_TRUE(compose->button()->isEnabled());
}
