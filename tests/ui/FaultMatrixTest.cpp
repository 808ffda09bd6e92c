#include "FaultMatrix.h"
#include "MessagesView.h"
#include "ParsedTree.h"
#include "PersonInput.h"

#include "messaging/ComposePanel.h"
#include "messaging/ContactEditorPanel.h"
#include "messaging/ContactsPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"
#include "shell/StatusText.h"

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Pages reached before logging in.
class LoggedOutFaultMatrix : public FaultMatrixFixture {
protected:
    LoggedOutFaultMatrix() { startLoggedIn = false; }

    // A session request through the fault, after its retries: the failure shown, logged out,
    // and what the person typed still there to press again.
    void expectLoggedOutAfter(const ServiceFault& fault, std::size_t before,
                              const RequestWorker& worker) {
        expectAttempts("session.asp", before, fault, worker.retryLimit() + 1);
        expectShown(fault, loginFailureTexts);
        EXPECT_EQ(main().sessionState(), 0);
        EXPECT_EQ(loginButton()->caption(), "zup in");
        EXPECT_EQ(emailEdit()->text().toStdString(), demo::ann);
    }
};

} // namespace

TEST_F(LoggedOutFaultMatrix, TheLoginShowsEachFaultAfterItsRetriesAndTheNextLoginWorks) {
    RequestWorker& worker = loginPanel().worker();
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        const std::size_t before = requestCount("session.asp");
        inject("session.asp", fault, worker);
        typeLogin(demo::ann, demo::annPassword);
        pressLogin();
        ASSERT_TRUE(settled(worker));
        expectLoggedOutAfter(fault, before, worker);
        EXPECT_GT(worker.retries(), worker.retryLimit());

        endFault();
        EXPECT_EQ(shownPanel(), LoginPanel::templateId);
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
        // The logout, as the menu's "logout" does it.
        showPanel(LoginPanel::templateId);
        ASSERT_TRUE(waitForIdle());
        ASSERT_EQ(main().sessionState(), 0);
    }
}

TEST_F(LoggedOutFaultMatrix, TheLogoutShowsEachFaultAfterItsRetriesAndTheNextLoginWorks) {
    RequestWorker& worker = loginPanel().worker();
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        // The login after the last cell's logout works.
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
        ASSERT_TRUE(waitForIdle());
        const std::size_t before = requestCount("session.asp");
        inject("session.asp", fault, worker);
        // The logout, as the menu's "logout" does it.
        showPanel(LoginPanel::templateId);
        ASSERT_TRUE(settled(worker));
        // Logged out all the same, ready to log in again.
        expectLoggedOutAfter(fault, before, worker);

        endFault();
        EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    }
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
}

TEST_F(LoggedOutFaultMatrix, MailMyPasswordShowsEachFaultAfterItsRetriesAndThenMails) {
    RequestWorker& worker = loginPanel().worker();
    auto mailMyPassword = [&] {
        typeLogin(demo::ann, "");
        static_cast<SkinButton*>(loginPanel().control(LoginPanel::mailPasswordId))->click();
        pump();
        return settled(worker);
    };
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        const std::size_t before = requestCount("emailpwd.asp");
        inject("emailpwd.asp", fault, worker);
        ASSERT_TRUE(mailMyPassword());
        expectAttempts("emailpwd.asp", before, fault, worker.retryLimit() + 1);
        EXPECT_GT(worker.retries(), worker.retryLimit());
        expectShown(fault, loginFailureTexts);
        EXPECT_EQ(loginButton()->caption(), "zup in");
        EXPECT_EQ(emailEdit()->text().toStdString(), demo::ann);

        endFault();
        ASSERT_TRUE(mailMyPassword());
        EXPECT_EQ(shownError(), "a password reminder was mailed to you\r\n");
        endFault();
    }
}

namespace {

// The pages of a logged-in client: what the person has before a fault is what they have after.
class MessagingFaultMatrix : public FaultMatrixFixture {
protected:
    MessagingFaultMatrix() {
        // The poll runs when a test fires its timer, never in the middle of a cell.
        serveOptions = {"--poll-period", "3600"};
    }
    void SetUp() override {
        FaultMatrixFixture::SetUp();
        if (HasFatalFailure())
            return;
        messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
        contacts = qobject_cast<ContactsPanel*>(main().findPanel(ContactsPanel::templateId));
        compose = qobject_cast<ComposePanel*>(main().findPanel(115));
        ASSERT_TRUE(messages && contacts && compose);
        // Something in every store: a message from Ben, one to him, the demo contacts.
        benSendsAnn("before the faults");
        pollNow();
        sendToBen("to ben before the faults");
        // Held as the service lists them (it keeps a sent text without the space that stood
        // after the typed number).
        renewSession();
        closeViewers();
        ASSERT_EQ(main().inbox().children().count(), 1);
        ASSERT_EQ(main().outbox().children().count(), 1);
        ASSERT_EQ(contactRows().size(), 2u);
    }

    RequestWorker& poller() { return main().worker(MainWindow::PollWorker); }
    RequestWorker& sendWorker() { return main().worker(MainWindow::SendWorker); }

    void benSendsAnn(const std::string& text) {
        const std::string skey = zupd->login(demo::ben, demo::benPassword);
        const Reply reply =
            zupd->post("/app/dsms.asp", sessionOf(demo::ben, skey) + "&msg=" + formEncode(text) +
                                            "&sci=0&toNRs=" + demo::annNumber);
        ASSERT_EQ(reply.rc(), "0") << reply.body;
    }
    // The texts Ben's inbox holds at the service.
    std::string bensInbox() {
        const std::string skey = zupd->login(demo::ben, demo::benPassword);
        return zupd->post("/app/inbox.asp", sessionOf(demo::ben, skey)).body;
    }
    // As the poll timer does.
    void pollNow() {
        ASSERT_TRUE(settled(poller()));
        ASSERT_TRUE(main().fireTimer(TIMER_POLL));
        ASSERT_TRUE(settled(poller()));
    }
    // Types Ben's number and the text into the compose panel and presses "sms".
    void sendToBen(const std::string& text) {
        showPanel(115);
        typeAtStart("0821110002 " + text);
        compose->button()->click();
        pump();
        ASSERT_TRUE(settled(sendWorker()));
    }
    void typeAtStart(const std::string& text) {
        compose->edit()->setFocus();
        QTest::keyClick(compose->edit(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(compose->edit(), QString::fromStdString(text));
        pump();
    }
    void closeViewers() {
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
    }
    // The service renews the session: the next poll logs in again, and the login loads the
    // contacts and both message stores while the person still has them.
    void renewSession() {
        const String oldKey = main().session().skey;
        zupd->admin({"renew-sessions", demo::ann});
        pollNow();
        ASSERT_TRUE(waitFor(
            [&] {
                return main().sessionState() == 1 && !main().session().skey.isEmpty() &&
                       main().session().skey != oldKey;
            },
            "the new session"));
        // The branding too: out with the key, it would take the next renewal from the poll.
        ASSERT_TRUE(
            settled({&messages->inboxWorker(), &messages->outboxWorker(), &contacts->worker(),
                     &poller(), &main().worker(MainWindow::BrandingWorker)}));
    }
    // Each cell begins logged in, whatever the cell before left, so that a failure is that
    // cell's alone; the login loads again what the service holds.
    void startLoggedIn() {
        if (main().sessionState() == 1)
            return;
        endFault();
        showPanel(LoginPanel::templateId);
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
        closeViewers();
    }

    // The page reloaded through the fault, after a renewed session: its text once the retries
    // are used up (a load that does not parse is not tried again), everything the person had
    // still there, and the next reload clean.
    void reloadThroughFault(const ServiceFault& fault, const std::string& page,
                            RequestWorker& worker, const PageFailureTexts& texts,
                            bool unparsableRetried) {
        const Held before = held();
        const std::size_t loads = requestCount(page);
        // Each load is tried again three times, whatever a change before it on the same worker
        // was allowed.
        const std::size_t attempts = RequestWorker::kRetryLimit + 1;
        inject(page, fault, worker, attempts, shortTimeout);
        renewSession();
        const bool once = fault.seen == FaultSeen::unparsable && !unparsableRetried;
        expectAttempts(page, loads, fault, once ? 1 : attempts);
        expectShown(fault, texts);
        EXPECT_EQ(main().sessionState(), 1);
        expectStillHeld(before);

        endFault();
        renewSession();
        EXPECT_EQ(shownError(), "");
        expectStillHeld(before);
        closeViewers();
    }
    void storeThroughEachFault(bool sent);
    // The message with the text erased in the received or sent view as a person erases it,
    // through the fault: still there after the failure, and gone after the next erase. zupd
    // erases a delayed one at once: the store's list then shows it gone.
    void eraseThroughFault(const ServiceFault& fault, bool sent, const std::string& text,
                           const PageFailureTexts& texts) {
        const std::string page = sent ? "outbox.asp" : "inbox.asp";
        RequestWorker& worker = sent ? messages->outboxWorker() : messages->inboxWorker();
        const std::size_t erases = requestCount(page);
        const bool cutOff = fault.seen == FaultSeen::timeout || fault.seen == FaultSeen::reset;
        // The list asked for after a delayed erase has time to answer.
        inject(page, fault, worker, worker.retryLimit() + 1, shortTimeoutAfterAnswer);
        pressEraseOn(sent, text);
        // An erase cut off after it went is followed by a look at the store's list.
        expectAttempts(page, erases, fault, worker.retryLimit() + 1 + (cutOff ? 1 : 0));
        expectShown(fault, texts);
        EXPECT_NE(messages->button()->caption(), "erasing");
        const bool erased = fault.seen == FaultSeen::timeout;
        EXPECT_EQ(listed(sent, text), !erased);

        endFault();
        if (!erased)
            pressEraseOn(sent, text);
        EXPECT_EQ(shownError(), "");
        EXPECT_FALSE(listed(sent, text));
    }
    void pressEraseOn(bool sent, const std::string& text) {
        const std::vector<std::string> rows = messageRows(sent);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& shown) {
            return shown.ends_with(text);
        });
        ASSERT_NE(row, rows.end()) << testing::PrintToString(rows);
        messages->sendCommand(CMD_DESELECT_ALL);
        pump();
        click(messages->list()->viewport(),
              messages->list()->rowRect(static_cast<int>(row - rows.begin())).center());
        pump();
        ASSERT_EQ(messages->button()->caption(), "erase");
        messages->button()->click();
        pump();
        ASSERT_TRUE(settled(sent ? messages->outboxWorker() : messages->inboxWorker()));
    }
    bool listed(bool sent, const std::string& text) {
        const std::vector<std::string> rows = messageRows(sent);
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.ends_with(text); });
    }

    static std::vector<std::string> texts(const XmlNode& store) {
        std::vector<std::string> found;
        for (const XmlNode* message : store.children())
            found.push_back(message->text().str());
        return found;
    }
    std::vector<std::string> contactRows() {
        std::vector<std::string> rows;
        showPanel(ContactsPanel::templateId);
        for (int row = 0; row < contacts->list()->count(); ++row)
            rows.push_back(contacts->list()->item(row)->text().toStdString());
        return rows;
    }
    // The rows of the sent or the received view, as listed.
    std::vector<std::string> messageRows(bool sent) {
        showPanel(MessagesPanel::templateId);
        showMessagesView(*messages, sent);
        std::vector<std::string> rows;
        for (int row = 0; row < messages->list()->count(); ++row)
            rows.push_back(messages->list()->rowText(row).toStdString());
        return rows;
    }
    // What the person has: the messages received and sent and the contacts.
    struct Held {
        std::vector<std::string> inbox, outbox, contacts;
    };
    Held held() { return {texts(main().inbox()), texts(main().outbox()), contactRows()}; }
    void expectStillHeld(const Held& before, const Held& now) {
        EXPECT_EQ(now.inbox, before.inbox);
        EXPECT_EQ(now.outbox, before.outbox);
        EXPECT_EQ(now.contacts, before.contacts);
    }
    void expectStillHeld(const Held& before) { expectStillHeld(before, held()); }

    using Rows = std::vector<std::string>;
    // One change of the contacts made through the fault: the page's text once its retries are
    // used up, and the list as before. Only a change cut off after it went may have been made
    // (zupd makes a delayed one at once): it is not sent again, and the list shows what the
    // service holds. Once the fault is over the change is made again where it was not, and the
    // client lists what the service holds, each contact once.
    void changeThroughFault(const ServiceFault& fault, const PageFailureTexts& texts,
                            unsigned retries, bool unparsableRetried,
                            const std::function<void()>& change, Rows changed) {
        const Rows before = sorted(contactRows());
        std::sort(changed.begin(), changed.end());
        const std::size_t sent = requestCount("contacts.asp");
        const bool mayHaveGone = fault.seen == FaultSeen::timeout || fault.seen == FaultSeen::reset;
        const bool once =
            mayHaveGone || (fault.seen == FaultSeen::unparsable && !unparsableRetried);
        const std::size_t attempts = once ? 1 : retries + 1;
        // The list asked for after the change has time to answer.
        inject("contacts.asp", fault, contacts->worker(), attempts, shortTimeoutAfterAnswer);
        ASSERT_NO_FATAL_FAILURE(change());
        expectAttempts("contacts.asp", sent, fault, attempts + (mayHaveGone ? 1 : 0));
        expectShown(fault, texts);
        const bool made = fault.seen == FaultSeen::timeout;
        EXPECT_EQ(sorted(contactRows()), made ? changed : before);

        endFault();
        if (!made) {
            ASSERT_NO_FATAL_FAILURE(change());
            EXPECT_EQ(shownError(), "");
        }
        EXPECT_EQ(sorted(contactRows()), changed);
        EXPECT_EQ(serviceContactNames(), namesOf(changed));
    }
    // "new" from the panel's menu, the name and the mobile number typed, "save".
    void addContact(const std::string& name, const std::string& mobile) {
        showPanel(ContactsPanel::templateId);
        contacts->sendCommand(CMD_ITEM_NEW);
        pump();
        ASSERT_EQ(shownPanel(), ContactEditorPanel::templateId);
        typeInto(editor()->control(ContactEditorPanel::nameId), name);
        typeInto(editor()->control(ContactEditorPanel::mobileId), mobile);
        saveContact();
    }
    // The row double-clicked, a new name typed, "save".
    void renameContact(const std::string& row, const std::string& name) {
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(rowCentre(row, at));
        QWidget* rows = contacts->list()->viewport();
        click(rows, at);
        mouse(rows, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        mouse(rows, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        pump();
        ASSERT_EQ(shownPanel(), ContactEditorPanel::templateId);
        typeInto(editor()->control(ContactEditorPanel::nameId), name);
        saveContact();
    }
    // The row clicked, "erase" from the panel's menu.
    void eraseContact(const std::string& row) {
        QPoint at;
        ASSERT_NO_FATAL_FAILURE(rowCentre(row, at));
        contacts->sendCommand(CMD_DESELECT_ALL);
        pump();
        click(contacts->list()->viewport(), at);
        pump();
        contacts->sendCommand(CMD_ITEM_ERASE);
        pump();
        ASSERT_TRUE(settled(contacts->worker()));
    }
    void saveContact() {
        press(editor()->control(ContactEditorPanel::saveId));
        ASSERT_TRUE(settled(contacts->worker()));
    }
    void rowCentre(const std::string& row, QPoint& at) {
        const Rows rows = contactRows();
        const auto found = std::find(rows.begin(), rows.end(), row);
        ASSERT_NE(found, rows.end()) << row << " not in " << testing::PrintToString(rows);
        at = contacts->list()
                 ->visualItemRect(contacts->list()->item(int(found - rows.begin())))
                 .center();
    }
    ContactEditorPanel* editor() {
        return qobject_cast<ContactEditorPanel*>(main().findPanel(ContactEditorPanel::templateId));
    }
    static Rows sorted(Rows rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static Rows namesOf(const Rows& rows) {
        Rows names;
        for (const std::string& row : rows)
            names.push_back(row.substr(0, row.find('\t')));
        return sorted(names);
    }
    // The names of the contacts the service holds for Ann.
    Rows serviceContactNames() {
        const std::unique_ptr<XmlNode> list =
            tree(zupd->post("/app/contacts.asp", sessionOf(demo::ann, main().session().skey.str()))
                     .body);
        Rows names;
        for (const XmlNode* name : list->findAll("displayName"))
            names.push_back(name->text().str());
        return sorted(names);
    }

    MessagesPanel* messages = nullptr;
    ContactsPanel* contacts = nullptr;
    ComposePanel* compose = nullptr;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(MessagingFaultMatrix, ThePollShowsNoFaultRetriesToItsLimitAndThenBringsWhatWaited) {
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        const std::string waiting = std::string("during ") + fault.name;
        benSendsAnn(waiting);
        const Held before = held();
        const std::size_t polls = requestCount("poll.asp");
        inject("poll.asp", fault, poller());
        pollNow();
        // Tried again to the limit, and not once more.
        expectAttempts("poll.asp", polls, fault, poller().retryLimit() + 1);
        EXPECT_GT(poller().retries(), poller().retryLimit());
        expectShown(fault, pollFailureTexts);
        EXPECT_EQ(main().sessionState(), 1);
        expectStillHeld(before);

        endFault();
        pollNow();
        ASSERT_FALSE(main().inbox().children().isEmpty());
        EXPECT_EQ(main().inbox().children().last()->text().str(), waiting);
        EXPECT_EQ(texts(main().inbox()).size(), before.inbox.size() + 1);
        EXPECT_EQ(shownError(), "");
        closeViewers();
    }
}

TEST_F(MessagingFaultMatrix, AFailedSendStaysInTheOutboxAndCanBeSentAgain) {
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        const std::string text = std::string("sent into ") + fault.name;
        // The last cell's "sent" gives way to the idle text, as its timer does.
        main().fireTimer(TIMER_STATUS_TEXT);
        const Held before = held();
        const std::size_t sends = requestCount("dsms.asp");
        inject("dsms.asp", fault, sendWorker());
        sendToBen(text);
        // A send whose transfer broke after it went is not sent again by itself.
        const bool mayHaveGone = fault.seen == FaultSeen::timeout || fault.seen == FaultSeen::reset;
        expectAttempts("dsms.asp", sends, fault, mayHaveGone ? 1 : sendWorker().retryLimit() + 1);
        expectShown(fault, mainWindowFailureTexts);
        EXPECT_NE(main().statusText().text().str(), "sent");
        EXPECT_TRUE(compose->button()->isEnabled());
        EXPECT_EQ(compose->button()->caption(), "sms");

        // Kept, pending or failed, where the person sees it.
        ASSERT_EQ(texts(main().outbox()).size(), before.outbox.size() + 1);
        const XmlNode& record = *main().outbox().children().last();
        const std::string kept = record.text().str();
        EXPECT_EQ(kept, " " + text);
        const String state = record.childText("dispStatus");
        EXPECT_TRUE(state == "1" || state == "5") << state.text();
        const std::vector<std::string> rows = messageRows(true);
        const auto shown = std::find_if(
            rows.begin(), rows.end(), [&](const std::string& row) { return row.ends_with(text); });
        ASSERT_NE(shown, rows.end()) << testing::PrintToString(rows);
        Held after = held();
        after.outbox.pop_back();
        expectStillHeld(before, after);

        // Forwarded from the sent messages to Ben once more, it goes.
        endFault();
        messageRows(true);
        click(messages->list()->viewport(),
              messages->list()->rowRect(static_cast<int>(shown - rows.begin())).center());
        pump();
        messages->sendCommand(MessagesPanel::forwardCommand);
        pump();
        ASSERT_EQ(composeText(), ">> " + kept);
        sendToBen("");
        EXPECT_EQ(main().statusText().text().str(), "sent");
        EXPECT_EQ(shownError(), "");
        // The service's answer escapes the forward mark.
        EXPECT_EQ(occurrences(bensInbox(), "&gt;&gt; " + kept), 1u);
    }
}

// One store of messages, received or sent, reloaded through each fault and then a message of
// it erased through the same fault.
void MessagingFaultMatrix::storeThroughEachFault(bool sent) {
    const std::string unreadable =
        "error reading messages\r\ncould not connect to zup service...\r\nplease try again\r\n";
    const std::string store = sent ? "outbox" : "inbox";
    const PageFailureTexts loadTexts = {unreadable, unreadable, unreadable,
                                        "error reading " + store + "\r\n"};
    const PageFailureTexts eraseTexts = {unreadable, unreadable, unreadable,
                                         "error deleting " + store + " messages\r\n"};
    RequestWorker& worker = sent ? messages->outboxWorker() : messages->inboxWorker();
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        reloadThroughFault(fault, store + ".asp", worker, loadTexts, false);
        const std::string text = std::string("to erase in ") + fault.name;
        if (sent) {
            sendToBen(text);
            renewSession(); // held as the service lists it
        } else {
            benSendsAnn(text);
            pollNow();
            closeViewers();
        }
        eraseThroughFault(fault, sent, text, eraseTexts);
    }
}

TEST_F(MessagingFaultMatrix, TheInboxReloadedOrErasedThroughAFaultKeepsTheMessagesReceived) {
    storeThroughEachFault(false);
}

TEST_F(MessagingFaultMatrix, TheOutboxReloadedOrErasedThroughAFaultKeepsTheMessagesSent) {
    storeThroughEachFault(true);
}

TEST_F(MessagingFaultMatrix, TheContactsReloadedSavedOrErasedThroughAFaultStayAsTheServiceHasThem) {
    const std::string unreadable =
        "error reading contacts\r\ncould not connect to zup service...\r\nplease try again\r\n";
    const PageFailureTexts texts = {unreadable, unreadable, unreadable,
                                    "error reading contacts\r\n"};
    const PageFailureTexts addTexts = {
        unreadable, unreadable, unreadable,
        "error saving contact\r\ncould not connect to zup service...\r\nplease try again\r\n"};
    // An update or an erase that does not parse shows nothing.
    const PageFailureTexts changeTexts = {unreadable, unreadable, unreadable, ""};
    for (const ServiceFault& fault : serviceFaults) {
        SCOPED_TRACE(fault.name);
        ASSERT_NO_FATAL_FAILURE(startLoggedIn());
        reloadThroughFault(fault, "contacts.asp", contacts->worker(), texts, true);

        const std::string name = std::string("Fay ") + fault.name;
        const Rows had = contactRows();
        Rows added = had;
        added.push_back(name + "\t0831234567");
        // An add is tried again once.
        changeThroughFault(
            fault, addTexts, 1, true, [&] { addContact(name, "831234567"); }, added);
        Rows renamed = had;
        renamed.push_back(name + " b\t0831234567");
        // An update and an erase keep the retries the add left.
        changeThroughFault(
            fault, changeTexts, 1, false,
            [&] { renameContact(name + "\t0831234567", name + " b"); }, renamed);
        changeThroughFault(
            fault, changeTexts, 1, true, [&] { eraseContact(name + " b\t0831234567"); }, had);
    }
}
