/*
 * Drives logins through the panels of a running application against zupd, the test service, and
 * compares what the window shows with the requests that arrived there. A test prepares the service
 * with an account or a fault, types and presses, waits for a visible result and then reads panels
 * and requests. The event loop has to run in between, through waitFor, waitForIdle or pump, or
 * answers stay unhandled. Loops over cases reuse one application, so a round must leave the login
 * panel usable for the next. Registration and the remembered login name are checked without the
 * service.
 */
#include "ServiceFixture.h"

#include "net/InternetErrors.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "session/SettingsStore.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/SkinButton.h"

#include <QLineEdit>

class LoginTest : public ServiceFixture {
protected:
    // Logs in as Ann and waits until the last retry of the login has failed.
    bool logInUntilTheLastRetry() {
        typeLogin(demo::ann, demo::annPassword);
        pressLogin();
        const RequestWorker& worker = loginPanel().worker();
        // The count passes the limit when no attempt is left. Waiting for the error panel instead
        // would end too early, because a failed attempt already shows its reason while the retries
        // go on.
        const bool failed =
            waitFor([&] { return worker.retries() > worker.retryLimit(); }, "the last retry");
        // Handles what the last failure still has queued, so that the caller reads the final text.
        pump();
        return failed;
    }
};

TEST_F(LoginTest, APasswordLoginShowsComposeSaysConnectedAndPollsAtOnce) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    EXPECT_EQ(main().sessionState(), 1);
    EXPECT_EQ(shownPanel(), 115);
    EXPECT_EQ(main().statusImage(), 134);
    EXPECT_EQ(main().statusText().text().str(), "connected");
    EXPECT_EQ(loginButton()->caption(), "zup in");
    EXPECT_FALSE(main().session().skey.isEmpty());
    EXPECT_TRUE(main().session().profile.givenName == "Ann");
    EXPECT_EQ(main().timerPeriod(TIMER_POLL), 10000);

    const std::vector<std::string> logins = requests("session.asp");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_TRUE(contains(logins[0], "cn=ann@zup.test")) << logins[0];
    EXPECT_TRUE(contains(logins[0], "av=2.2.5.1")) << logins[0];
    // With a period of 10000 ms the timer cannot account for a poll this soon after the login, so
    // the one request was set off by the login itself.
    const std::vector<std::string> polls = requests("poll.asp");
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_TRUE(contains(polls[0], "cn=ann@zup.test")) << polls[0];
    // MSG_LOGGED_IN reached the contacts panel, which loads the list when a session starts.
    EXPECT_TRUE(
        waitFor([this] { return requests("contacts.asp").size() == 1; }, "one contacts request"));
}

TEST_F(LoginTest, EnterInThePasswordEditLogsIn) {
    typeLogin(demo::ben, demo::benPassword);
    pressEnterInPassword();
    // Read before the wait, while the login is still under way; afterwards the caption is back at
    // its resting text.
    EXPECT_EQ(loginButton()->caption(), "connecting");
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    EXPECT_TRUE(main().session().profile.givenName == "Ben");
}

TEST_F(LoginTest, RefusedLoginsShowTheirTextsAndReturnToTheLoginPanel) {
    struct Case {
        std::string cn, password, text;
    };
    const Case cases[] = {
        {demo::ann, "wrong", "invalid password"},
        {"nobody@zup.test", "whatever",
         "unknown user\r\nplease check you email address\r\nor register a new user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cn);
        typeLogin(c.cn, c.password);
        pressLogin();
        ASSERT_TRUE(
            waitFor([this] { return shownPanel() == ErrorPanel::templateId; }, "the error panel"));
        EXPECT_EQ(shownError(), c.text);
        EXPECT_EQ(main().sessionState(), 0);
        EXPECT_EQ(loginButton()->caption(), "zup in");
        // The OK button leads back to the login panel, which the second case needs for typing.
        static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
        pump();
        EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    }
}

TEST_F(LoginTest, AnEmptyPasswordAsksForItAndSendsNothing) {
    typeLogin(demo::ann, "");
    pressLogin();
    // Checked right after the press, with no wait: the panel refuses the empty password itself,
    // before its worker is started.
    EXPECT_EQ(shownError(), "please enter your password");
    EXPECT_FALSE(loginPanel().worker().busy());
    EXPECT_TRUE(requests("session.asp").empty());
}

TEST_F(LoginTest, FormCharactersInThePasswordAndTheAddressArriveIntact) {
    const std::string cn = "a+b@zup.test";
    const std::string password = "p&ss=w rd%";
    zupd->admin({"create-account", cn, "27821119999"}, password + "\n");
    ASSERT_TRUE(logInAs(cn, password));
    EXPECT_TRUE(main().session().profile.cn == cn);

    // Showing the login panel during a session logs out. That makes the second session.asp
    // request, which carries the address again and so tests the escaping on this path too.
    showPanel(LoginPanel::templateId);
    ASSERT_TRUE(waitForIdle());
    const std::vector<std::string> exchanges = requests("session.asp");
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_TRUE(contains(exchanges[1], "cn=a+b@zup.test")) << exchanges[1];
    EXPECT_TRUE(contains(exchanges[1], "logout")) << exchanges[1];
}

TEST_F(LoginTest, AnAddressAndAPasswordOfWideCharactersArriveWhole) {
    int account = 0;
    // The characters take two, three and four bytes in UTF-8, and the last one needs two QChars in
    // a QLineEdit. A limit counted in bytes or in QChars would cut at a different place from one
    // counted in characters.
    for (const std::string c : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(c);
        std::string password;
        for (int n = 0; n < 49; ++n)
            password += c;
        // 49 characters each, the most the edits and the service take.
        const std::string cn = password.substr(0, 40 * c.size()) + "@zup.test";
        // 40 characters and the nine of "@zup.test" make 49, which is 169 bytes with the four-byte
        // character. The running digit gives each account a number of its own.
        zupd->admin({"create-account", cn, "2782111900" + std::to_string(account++)},
                    password + "\n");
        // Pasted with one character more, which the edit leaves out.
        for (auto [edit, text] :
             {std::pair{emailEdit(), cn + c}, std::pair{passwordEdit(), password + c}}) {
            edit->setFocus();
            // With everything selected, insert replaces what the previous round left, and the new
            // text passes through the edit's length limit as a paste does.
            edit->selectAll();
            edit->insert(QString::fromStdString(text));
        }
        // The service finds the account and takes the password only when both arrive whole.
        pressLogin();
        ASSERT_TRUE(waitFor([this] { return main().sessionState() == 1; }, "the login"));
        EXPECT_TRUE(main().session().profile.cn == cn);

        // Ends this session, so that the next round starts logged out.
        showPanel(LoginPanel::templateId);
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(LoginTest, ASecondPressWhileTheLoginRunsDoesNothing) {
    // The answer is held back for 400 ms, so the second press and the Enter key both fall into the
    // running login.
    zupd->admin({"fault", "session.asp", "delay", "--ms", "400"});
    typeLogin(demo::ann, demo::annPassword);
    pressLogin();
    EXPECT_TRUE(loginPanel().worker().busy());
    pressLogin();
    pressEnterInPassword();
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    // Gives a second login, had one been started, time to reach the service before the requests
    // are counted.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(requests("session.asp").size(), 1u);
}

TEST_F(LoginTest, MailMyPasswordSendsEvenAnEmptyAddress) {
    typeLogin("", "");
    // Unlike the login button, this one does not stop at an empty field: the request goes out and
    // the service is left to refuse it.
    static_cast<SkinButton*>(loginPanel().control(LoginPanel::mailPasswordId))->click();
    EXPECT_EQ(loginButton()->caption(), "resending");
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(requests("emailpwd.asp").size(), 1u);
    // The service's answer (unknown user) is shown by the common answer processing.
    EXPECT_EQ(shownPanel(), ErrorPanel::templateId);
    EXPECT_EQ(loginButton()->caption(), "zup in");
}

// Showing registration needs no service.
TEST_F(AppFixture, RegisterNewShowsRegistration) {
    static_cast<SkinButton*>(loginPanel().control(LoginPanel::registerId))->click();
    pump();
    EXPECT_EQ(shownPanel(), 170);
}

TEST_F(LoginTest, AFailingServiceShowsTheLoginTextsAfterTheRetries) {
    struct Case {
        const char* fault;
        std::string text;
        bool whole = true; // else the text shown starts with it
    };
    const Case cases[] = {
        // Reset or terminated, as the TLS layer happens to see the reset.
        {"reset", "comms error\r\nconnection with server ", false},
        {"html", "comms error\r\ncould not connect to zup service...\r\nplease try again\r\n"},
        {"broken-xml", "comms error\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The four faults have to last through all attempts of one login. If an attempt got a
        // proper answer, the login would succeed and logInUntilTheLastRetry would run into its
        // timeout.
        zupd->admin({"fault", "session.asp", c.fault, "--count", "4"});
        ASSERT_TRUE(logInUntilTheLastRetry());
        const std::string shown = shownError();
        // Where the ending varies, just the first 36 characters are compared, the length of the
        // expected text. The broken-xml text is compared whole, so nothing may follow its first
        // line.
        EXPECT_EQ(c.whole ? shown : shown.substr(0, c.text.size()), c.text) << shown;
        EXPECT_EQ(main().sessionState(), 0);
        // Drops faults that were not used up, so that they cannot hit the next case.
        zupd->admin({"clear-faults"});
        showPanel(LoginPanel::templateId);
    }
}

TEST_F(LoginTest, ATransportFailureShowsItsOwnReason) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        unsigned code;
    };
    const Case cases[] = {
        {"a certificate of a CA nobody trusts",
         [this] {
             // Only the host and the ports are taken over. The rest returns to its defaults, and
             // with it the trust in the CA of the test service, so the TLS handshake fails.
             EndpointSettings untrusting;
             untrusting.homeHost = endpoint.homeHost;
             untrusting.plainPort = endpoint.plainPort;
             untrusting.securePort = endpoint.securePort;
             endpoint = untrusting;
         },
         12045},
        // A label over 63 bytes fails in the resolver itself, with no name server asked.
        {"a host name that cannot be resolved",
         [this] { main().session().homeHost = String(std::string(64, 'a') + ".invalid"); }, 12007},
    };
    // The changes add up: the second case still runs with the untrusting endpoint, but its name
    // lookup fails before a certificate is seen, so it ends with 12007 and not 12045.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        // Every attempt shows the reason; the last one leaves it in view.
        ASSERT_TRUE(logInUntilTheLastRetry());
        EXPECT_EQ(shownError(), commsErrorText(c.code).str());
        EXPECT_EQ(main().sessionState(), 0);
        showPanel(LoginPanel::templateId);
    }
    // Both failures come before a request can be sent, so the service must have seen none.
    EXPECT_TRUE(requests("session.asp").empty());
}

// Both answers come back through the error panel, and its title tells them apart: the known
// address gives " info ", the unknown one " error ".
TEST_F(LoginTest, AServiceNoticeIsNotCalledAnError) {
    struct Case {
        std::string cn;
        std::string text;
        QString title;
    };
    const Case cases[] = {
        {demo::ann, "a password reminder was mailed to you\r\n", " info "},
        {"nobody@zup.test",
         "unknown user\r\nplease check you email address\r\nor register a new user", " error "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cn);
        typeLogin(c.cn, "");
        static_cast<SkinButton*>(loginPanel().control(LoginPanel::mailPasswordId))->click();
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(
            waitFor([this] { return shownPanel() == ErrorPanel::templateId; }, "the error panel"));
        EXPECT_EQ(shownError(), c.text);
        EXPECT_EQ(main().errorPanel()->title(), c.title);
        // Leaves the error panel, or the wait in the next round would be satisfied by the old one.
        static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
        pump();
    }
}

// Started with the login name of an earlier run.
class RememberedLoginTest : public AppFixture {
protected:
    void SetUp() override {
        // Has to be stored before startApplication, because the login panel is filled with the
        // remembered name as the application starts.
        SettingsStore().setLastUser(String(demo::ann));
        startApplication();
    }
};

TEST_F(RememberedLoginTest, OnlyThePasswordIsLeftToType) {
    ASSERT_EQ(shownPanel(), LoginPanel::templateId);
    LoginPanel& login = *main().loginPanel();
    EXPECT_EQ(controlText(login.control(LoginPanel::emailId)).toStdString(), demo::ann);
    // QWidget::focusWidget names the child last given the focus within the panel, so the check
    // does not depend on the window being active.
    EXPECT_EQ(login.focusWidget(), login.control(LoginPanel::passwordId));
}
