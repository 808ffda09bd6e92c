#include "MessagesView.h"
#include "ServiceFixture.h"
#include "messaging/DeliveryStatusPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "session/ErrorPanel.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"
#include "support/FileText.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// The messages panel of a logged-in client against zupd: the loads after login, merging,
// replacing, erasing and the failure texts.
class MessagesFlowTest : public LoggedInFixture {
protected:
    // A sent message stays pending while the test looks at it.
    MessagesFlowTest() { serveOptions = {"--report-delay", "60000"}; }
    void SetUp() override {
        LoggedInFixture::SetUp();
        messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
        ASSERT_NE(messages, nullptr);
    }
    void send(const std::string& cn, const std::string& password, const std::string& text,
              const std::string& to) {
        const std::string skey = zupd->login(cn, password);
        const Reply reply =
            zupd->post("/app/dsms.asp",
                       sessionOf(cn, skey) + "&msg=" + formEncode(text) + "&sci=0&toNRs=" + to);
        ASSERT_EQ(reply.status, 200) << reply.body;
    }
    void benSendsAnn(const std::string& text) {
        send(demo::ben, demo::benPassword, text, demo::annNumber);
    }
    // The loads a login starts, waited for.
    void load() {
        main().send(MSG_LOGGED_IN, 0, 0);
        ASSERT_TRUE(settled(messages->inboxWorker()));
        ASSERT_TRUE(settled(messages->outboxWorker()));
        pump();
    }
    void showReceived() {
        showPanel(MessagesPanel::templateId);
        showMessagesView(*messages, false);
    }
    void showSent() {
        showPanel(MessagesPanel::templateId);
        showMessagesView(*messages, true);
    }
    void selectAll() {
        messages->sendCommand(CMD_SELECT_ALL);
        pump();
    }
    // Saves the selected messages through the file dialog; the text written.
    std::string saveSelected() {
        QTemporaryDir dir;
        const std::string base = dir.filePath("saved").toStdString();
        saveDialog.answer = String(base);
        messages->sendCommand(MessagesPanel::fileCommand);
        pump();
        return fileText(base + ".txt");
    }
    std::vector<std::string> rows(const SkinList& list) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.count(); ++row)
            texts.push_back(list.item(row)->text().toStdString());
        return texts;
    }

    MessagesPanel* messages = nullptr;
};

} // namespace

TEST_F(MessagesFlowTest, InboxLoadOpensNewMessagesAndMergesKnownOnes) {
    benSendsAnn("one");
    benSendsAnn("two");
    load();
    ASSERT_EQ(main().inbox().children().count(), 2);
    EXPECT_EQ(shownError(), "");
    EXPECT_EQ(openViewers().size(), 2u);
    EXPECT_EQ(main().inbox().children().first()->text(), "one");
    EXPECT_EQ(main().inbox().children().first()->childText("dispStatus"), "0");
    // Viewers of the first load are closed, so that those open after the second stand for new
    // messages alone.
    for (MessageViewer* viewer : openViewers())
        viewer->close();
    pump();
    benSendsAnn("three");
    load();
    // The two known messages are merged by msgID; only the new one opens a viewer.
    ASSERT_EQ(main().inbox().children().count(), 3);
    ASSERT_EQ(openViewers().size(), 1u);
    EXPECT_EQ(openViewers().front()->message()->text(), "three");
}

TEST_F(MessagesFlowTest, OutboxLoadReplacesLocalRecords) {
    send(demo::ann, demo::annPassword, "to ben", demo::benNumber);
    // A record that exists only in the client. The load replaces the outbox instead of merging
    // into it, so one record remains below and not two.
    XmlNode& local = main().outbox().addChild("Message", "never sent");
    local.addChild("newSent", "TRUE");
    load();
    ASSERT_EQ(main().outbox().children().count(), 1);
    const XmlNode& sent = *main().outbox().children().first();
    EXPECT_EQ(sent.text(), "to ben");
    EXPECT_EQ(sent.childText("dispStatus"), "1");
    showPanel(MessagesPanel::templateId);
    ASSERT_EQ(messages->list()->count(), 1);
    // The columns of a row are joined with tabs, and the text is the last one.
    EXPECT_TRUE(messages->list()->rowText(0).endsWith("\tto ben"));
}

TEST_F(MessagesFlowTest, EraseRemovesWhatTheServiceConfirms) {
    benSendsAnn("one");
    benSendsAnn("two");
    load();
    showReceived();
    messages->sendCommand(CMD_SELECT_ALL);
    pump();
    messages->sendCommand(CMD_ITEM_ERASE);
    ASSERT_TRUE(settled(messages->inboxWorker()));
    pump();
    EXPECT_TRUE(main().inbox().children().isEmpty());
    EXPECT_EQ(messages->list()->count(), 0);
    EXPECT_TRUE(openViewers().empty());
    // Loading again shows that the messages are gone from the service too, and not just from the
    // local store.
    load();
    EXPECT_TRUE(main().inbox().children().isEmpty());
}

TEST_F(MessagesFlowTest, AnswersArrivingAfterTheLogoutAreDropped) {
    benSendsAnn("one");
    // The delay of 300 ms holds the inbox answer back until the logout below is done; without it
    // the answer could be taken in while the session still stood.
    zupd->admin({"fault", "inbox.asp", "delay", "--ms", "300"});
    main().send(MSG_LOGGED_IN, 0, 0);
    // The session ends here while the service still answers for it.
    main().setSessionState(0);
    main().messageWindows().loggedOut();
    ASSERT_TRUE(settled(messages->inboxWorker()));
    ASSERT_TRUE(settled(messages->outboxWorker()));
    pump();
    EXPECT_TRUE(main().inbox().children().isEmpty());
    EXPECT_TRUE(openViewers().empty());
}

TEST_F(MessagesFlowTest, SavingAReceivedMessageWritesItsSenderDateAndText) {
    benSendsAnn("hello file");
    load();
    showReceived();
    selectAll();
    // The service sets this time, so the expected text takes it from the loaded record.
    const std::string mdt = main().inbox().children().first()->childText("mdt").str();
    EXPECT_EQ(saveSelected(),
              "from Ben @ " + mdt + "\r\n\r\nMessage:\r\n========\r\nhello file\r\n\r\n");
    EXPECT_EQ(saveDialog.lastOptions.title, "pelmix : save message");
    EXPECT_EQ(shownError(), "");
}

TEST_F(MessagesFlowTest, SavingASentMessageListsItsRecipients) {
    send(demo::ann, demo::annPassword, "to two", demo::benNumber + ";" + demo::echoNumber);
    load();
    showSent();
    selectAll();
    const std::string mdt = main().outbox().children().first()->childText("mdt").str();
    // The recipients in the order of the names the service gave them: the numbers sent to.
    EXPECT_EQ(saveSelected(),
              "@ " + mdt + "\r\nto:\r\nEcho\r\nBen\r\n\r\nMessage:\r\n========\r\nto two\r\n\r\n");
    EXPECT_EQ(shownError(), "");
}

TEST_F(MessagesFlowTest, ErasingSentMessagesRemovesThemFromTheService) {
    send(demo::ann, demo::annPassword, "first", demo::benNumber);
    send(demo::ann, demo::annPassword, "second", demo::benNumber);
    load();
    showSent();
    ASSERT_EQ(messages->list()->count(), 2);
    selectAll();
    messages->sendCommand(CMD_ITEM_ERASE);
    ASSERT_TRUE(settled(messages->outboxWorker()));
    pump();
    EXPECT_TRUE(main().outbox().children().isEmpty());
    EXPECT_EQ(messages->list()->count(), 0);
    EXPECT_EQ(shownError(), "");
    load();
    EXPECT_TRUE(main().outbox().children().isEmpty());
    const Reply outbox = zupd->post(
        "/app/outbox.asp", sessionOf(demo::ann, zupd->login(demo::ann, demo::annPassword)));
    EXPECT_TRUE(outbox.find("Message").empty()) << outbox.body;
}

TEST_F(MessagesFlowTest, StatusOfAMessageToTwoShowsEachRecipient) {
    send(demo::ann, demo::annPassword, "to two", demo::benNumber + ";" + demo::echoNumber);
    load();
    showSent();
    selectAll();
    ASSERT_EQ(messages->button()->caption(), "status");
    messages->button()->click();
    pump();
    EXPECT_EQ(shownPanel(), DeliveryStatusPanel::templateId);
    auto* status =
        qobject_cast<DeliveryStatusPanel*>(main().findPanel(DeliveryStatusPanel::templateId));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->title().toStdString(), " ''to two'' ");
    const std::vector<std::string> shown = rows(*status->list());
    ASSERT_EQ(shown.size(), 2u);
    std::vector<std::string> names;
    for (const std::string& row : shown)
        names.push_back(row.substr(0, row.find('\t')));
    // The order of the recipients is not what is tested here, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ben", "Echo"}));
}

// One way for the inbox answer to go wrong: kind is the name given to the service's fault command,
// text is what the error panel must show.
struct FaultCase {
    const char* kind;
    std::string text;
    bool whole = true; // else the text shown starts with it
};

TEST_F(MessagesFlowTest, UnusableInboxAnswersShowTheirTexts) {
    const FaultCase cases[] = {
        {"html", "error reading messages\r\ncould not connect to zup service...\r\nplease try "
                 "again\r\n"},
        {"broken-xml", "error reading inbox\r\n"},
        // The transport's reason: reset or terminated, as the TLS layer happens to see it.
        {"reset", "comms error\r\nconnection with server ", false},
    };
    for (const FaultCase& c : cases) {
        // The fault must outlast the client's retries, for a good answer to one of them would
        // leave no error text to wait for.
        zupd->admin({"fault", "inbox.asp", c.kind, "--count", "4"});
        // Empties the text of the case before, because the wait below ends as soon as some text is
        // there.
        main().errorPanel()->setError("", "", 0);
        main().send(MSG_LOGGED_IN, 0, 0);
        // The retries follow one another; the text comes when the last has failed.
        EXPECT_TRUE(waitFor([&] { return !shownError().empty(); }, "the error panel")) << c.kind;
        const std::string shown = shownError();
        // Where only the opening is fixed, the shown text is cut to the length of the expected
        // one, so the varying end of the "reset" reason is not compared.
        EXPECT_EQ(c.whole ? shown : shown.substr(0, c.text.size()), c.text) << c.kind;
        ASSERT_TRUE(settled(messages->inboxWorker()));
        // Both workers must be finished before the faults are cleared, or a request left over from
        // this case could run into the next one.
        ASSERT_TRUE(settled(messages->outboxWorker()));
        zupd->admin({"clear-faults"});
    }
}

// An erase that reached the service but whose answer did not come back.
struct CutOffEraseCase {
    bool sent;
    const char* fault;
    const char* count; // the attempts it spoils
    bool erasedThere;  // the service ran the erase all the same
};

TEST_F(MessagesFlowTest, AnEraseCutOffOnItsWayBackListsWhatTheServiceStillHolds) {
    const CutOffEraseCase cases[] = {
        // The page runs and its answer comes too late; the retry finds nothing left to erase.
        {false, "delay", "1", true},
        {true, "delay", "1", true},
        // Every attempt cut off before the page ran: nothing was erased, nothing may go.
        {false, "reset", "4", false},
        {true, "reset", "4", false},
    };
    for (const CutOffEraseCase& c : cases) {
        const std::string text = std::string(c.sent ? "sent" : "received") + " under " + c.fault;
        SCOPED_TRACE(text);
        if (c.sent)
            send(demo::ann, demo::annPassword, text, demo::benNumber);
        else
            benSendsAnn(text);
        load();
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
        auto listedRow = [&] {
            c.sent ? showSent() : showReceived();
            for (int row = 0; row < messages->list()->count(); ++row) {
                if (messages->list()->rowText(row).endsWith(QString::fromStdString("\t" + text)))
                    return row;
            }
            return -1;
        };
        // Asked of the service itself, as another client of Ann's would see it.
        auto serviceHolds = [&] {
            const Reply list =
                zupd->post(c.sent ? "/app/outbox.asp" : "/app/inbox.asp",
                           sessionOf(demo::ann, zupd->login(demo::ann, demo::annPassword)));
            return list.body.find(">" + text + "<") != std::string::npos;
        };
        auto erase = [&] {
            const int row = listedRow();
            ASSERT_GE(row, 0);
            messages->sendCommand(CMD_DESELECT_ALL);
            pump();
            click(messages->list()->viewport(), messages->list()->rowRect(row).center());
            pump();
            ASSERT_EQ(messages->button()->caption(), "erase");
            messages->button()->click();
            pump();
            ASSERT_TRUE(settled(c.sent ? messages->outboxWorker() : messages->inboxWorker()));
        };

        RequestWorker& worker = c.sent ? messages->outboxWorker() : messages->inboxWorker();
        zupd->admin({"fault", c.sent ? "outbox.asp" : "inbox.asp", c.fault, "--count", c.count,
                     "--ms", "4000"});
        if (std::string_view(c.fault) == "delay")
            worker.setTimeout(std::chrono::seconds(1));
        erase();
        zupd->admin({"clear-faults"});
        EXPECT_EQ(serviceHolds(), !c.erasedThere);
        EXPECT_EQ(listedRow() >= 0, !c.erasedThere);
        if (!c.erasedThere) {
            erase();
            EXPECT_FALSE(serviceHolds());
            EXPECT_LT(listedRow(), 0);
        }
        main().errorPanel()->setError("", "", 0);
    }
}
