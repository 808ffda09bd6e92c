#include "ServiceFixture.h"
#include "app/MainWindow.h"
#include "messaging/ComposePanel.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "shell/BusyButton.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinListView.h"

#include <QtTest/QTest>

namespace {

// The program logged in through its login panel against zupd, sending and receiving as a
// person does; the other account is played by the test over HTTP.
class MessagingLoopTest : public ServiceFixture {
protected:
    std::string sessionOf(const std::string& cn, const std::string& password) {
        return zupd->login(cn, password);
    }
    // The other account polls once, so the service counts it online.
    void pollAs(const std::string& cn, const std::string& skey) {
        zupd->get("/app/poll.asp?cn=" + formEncode(cn) + "&skey=" + skey + "&av=2.2.5.1");
    }
    void sendAs(const std::string& cn, const std::string& skey, const std::string& text,
                const std::string& to) {
        const Reply reply =
            zupd->post("/app/dsms.asp", "cn=" + formEncode(cn) + "&skey=" + skey +
                                            "&msg=" + formEncode(text) + "&sci=3&toNRs=" + to);
        ASSERT_EQ(reply.status, 200);
    }
    bool pollNow() {
        main().poll(false, false);
        return waitForIdle();
    }
    MessagesPanel& messages() {
        return *qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    }
    DeliveryNotice& notice() {
        return *qobject_cast<DeliveryNotice*>(main().findFloating(DeliveryNotice::templateId));
    }
    bool loadsDone() {
        return waitFor(
            [&] { return !messages().inboxWorker().busy() && !messages().outboxWorker().busy(); },
            "the inbox and outbox loads");
    }
};

} // namespace

TEST_F(MessagingLoopTest, ASentMessageIsFollowedToItsDeliveryNotice) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    ASSERT_TRUE(loadsDone());
    pollAs(demo::ben, sessionOf(demo::ben, demo::benPassword));
    auto* compose = qobject_cast<ComposePanel*>(main().findPanel(115));
    ASSERT_NE(compose, nullptr);
    QTest::keyClicks(compose->edit(), QStringLiteral("0821110002 word"));
    pump();
    compose->button()->click();
    ASSERT_TRUE(settled({&main().worker(MainWindow::SendWorker)}));
    pump();
    ASSERT_EQ(main().outbox().children().count(), 1);
    XmlNode& sent = *main().outbox().children().first();
    EXPECT_EQ(sent.text(), " word");
    EXPECT_EQ(sent.childText("dispStatus"), "1");

    // The report follows within the service's report delay; the next poll brings it.
    ASSERT_TRUE(waitFor(
        [&] {
            pollNow();
            return sent.childText("dispStatus") == "2";
        },
        "the delivery report"));
    EXPECT_TRUE(notice().noticeShown());
    EXPECT_EQ(notice().noticeText(), "delivered::Ben\n'' word...''");
    showPanel(MessagesPanel::templateId);
    ASSERT_EQ(messages().list()->count(), 1);
    EXPECT_EQ(messages().list()->rowText(0).toStdString(), "Ben\t word");
}

TEST_F(MessagingLoopTest, AMessageArrivingWithThePollOpensOneViewerWithTheSound) {
    ASSERT_TRUE(logInAs(demo::ben, demo::benPassword));
    ASSERT_TRUE(loadsDone());
    const int playedBefore = sound.played;
    sendAs(demo::ann, sessionOf(demo::ann, demo::annPassword), "are you there?", demo::benNumber);
    ASSERT_TRUE(waitFor(
        [&] {
            pollNow();
            return !main().inbox().children().isEmpty();
        },
        "a received message"));
    ASSERT_EQ(main().inbox().children().count(), 1);
    EXPECT_EQ(main().inbox().children().first()->childText("status"), "1");
    ASSERT_EQ(openViewers().size(), 1u);
    EXPECT_EQ(openViewers().front()->text(), "Ann> are you there?");
    EXPECT_EQ(sound.played - playedBefore, 1);

    // A reload of the inbox merges the message: still one entry, no second viewer.
    main().send(MSG_LOGGED_IN, 0, 0);
    ASSERT_TRUE(loadsDone());
    pump();
    EXPECT_EQ(main().inbox().children().count(), 1);
    EXPECT_EQ(openViewers().size(), 1u);
}

TEST_F(MessagingLoopTest, AReplyToAContactNamesItsIdAndToAStrangerTheNumber) {
    ASSERT_TRUE(logInAs(demo::ben, demo::benPassword));
    ASSERT_TRUE(loadsDone());
    ASSERT_TRUE(
        waitFor([&] { return main().contactsRoot().find("Contact") != nullptr; }, "the contacts"));
    sendAs(demo::ann, sessionOf(demo::ann, demo::annPassword), "from a contact", demo::benNumber);
    ASSERT_TRUE(waitFor(
        [&] {
            pollNow();
            return openViewers().size() == 1;
        },
        "a viewer"));
    const XmlNode* annContact = main().contactsRoot().find("msisdn", demo::annNumber);
    ASSERT_NE(annContact, nullptr);
    const String annId = annContact->findAncestor("Contact")->childText("ctGUID");
    auto reply = [&](MessageViewer& viewer) {
        static_cast<SkinButton*>(viewer.control(MessageViewer::replyId))->click();
        pump();
        auto* compose = qobject_cast<ComposePanel*>(main().findPanel(115));
        QTest::keyClicks(compose->edit(), QStringLiteral("back to you"));
        pump();
        compose->button()->click();
        EXPECT_TRUE(settled({&main().worker(MainWindow::SendWorker)}));
        pump();
        return main().worker(MainWindow::SendWorker).body().str();
    };
    const std::string toContact = reply(*openViewers().front());
    EXPECT_NE(toContact.find("&toCTs=" + formEncode(annId.str())), std::string::npos) << toContact;
    EXPECT_EQ(toContact.find("&toNRs="), std::string::npos) << toContact;

    XmlNode stranger(nullptr, "Message", "from a stranger");
    stranger.addChild("msisdn", "27829990001");
    stranger.addChild("mdt", "2026-12-18 10:00:00");
    main().messageWindows().openViewer(
        main().messageWindows().messageStores().addIncoming(stranger));
    pump();
    ASSERT_EQ(openViewers().size(), 1u);
    const std::string toNumber = reply(*openViewers().front());
    EXPECT_NE(toNumber.find("&toNRs=27829990001"), std::string::npos) << toNumber;
    EXPECT_EQ(toNumber.find("&toCTs="), std::string::npos) << toNumber;
}

TEST_F(MessagingLoopTest, LogoutWithViewersOpenEmptiesTheLists) {
    ASSERT_TRUE(logInAs(demo::ben, demo::benPassword));
    ASSERT_TRUE(loadsDone());
    const std::string ann = sessionOf(demo::ann, demo::annPassword);
    sendAs(demo::ann, ann, "one", demo::benNumber);
    sendAs(demo::ann, ann, "two", demo::benNumber);
    ASSERT_TRUE(waitFor(
        [&] {
            pollNow();
            return main().inbox().children().count() == 2;
        },
        "two received messages"));
    ASSERT_EQ(openViewers().size(), 2u);
    main().logout();
    pump();
    EXPECT_TRUE(openViewers().empty());
    EXPECT_TRUE(main().inbox().children().isEmpty());
    EXPECT_TRUE(main().outbox().children().isEmpty());
    EXPECT_EQ(messages().list()->count(), 0);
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
        sendAs(demo::ann, sessionOf(demo::ann, demo::annPassword), "see you at six",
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

    ComposePanel* compose = nullptr;
};

TEST_F(ReplyTest, TakesNoNumberFlagFromTheTextBefore) {
    showPanel(115);
    QTest::keyClicks(compose->edit(), QStringLiteral("0821234567 "));
    pump();
    ASSERT_TRUE(compose->numberDetected());
    pressInViewer(MessageViewer::forwardId);
    ASSERT_EQ(main().composeText(), ">> see you at six");
    EXPECT_FALSE(compose->numberDetected());
    pressSms();
    const std::string body = main().worker(MainWindow::SendWorker).body().str();
    EXPECT_NE(body.find("&msg=%3E%3E%20see%20you%20at%20six&"), std::string::npos) << body;
}

TEST_F(ReplyTest, WithNoTextSendsNothingAndSaysWhy) {
    const size_t sendsBefore = requests("dsms.asp").size();
    pressInViewer(MessageViewer::replyId);
    ASSERT_TRUE(main().composeText().isEmpty());
    ASSERT_EQ(main().recipients().count(), 1);
    pressSms();
    EXPECT_EQ(requests("dsms.asp").size(), sendsBefore);
    EXPECT_TRUE(main().outbox().children().isEmpty());
    EXPECT_EQ(main().statusText().text().str(), "the message is empty");
    EXPECT_EQ(shownPanel(), 115);
    EXPECT_TRUE(compose->button()->isEnabled());
}
