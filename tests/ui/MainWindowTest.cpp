/*
 * Checks the main window on its own, with no service behind it: which panel is shown for a
 * request, and how status image, tray icon, caption and timers follow the session and network
 * state. Tests set that state directly or by messages, fire timers by hand instead of waiting for
 * them, and then read the window back. A posted message or command takes effect in the next pump,
 * while send works at once. The network, the browser and the tray are doubles that the tests steer
 * or question.
 */
#include "AppFixture.h"

#include "messaging/DeliveryNotice.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/Messages.h"
#include "shell/SkinButton.h"

#include <QScrollBar>
#include <QTest>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

TEST_F(AppFixture, StartShowsTheLoginPanelWithTheProductName) {
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(shownPanel(), 131);
    EXPECT_EQ(main().currentPanelId(), 131);
    EXPECT_EQ(main().displayMode(), 1);
    EXPECT_EQ(main().windowTitle(), "pelmix");
    EXPECT_FALSE(main().timerArmed(TIMER_STATUS_TEXT));
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_EQ(main().networkState(), -1);
    // The idle check runs from the start, twice a second, even with nobody logged in.
    EXPECT_TRUE(main().timerArmed(TIMER_IDLE_CHECK));
    EXPECT_EQ(main().timerPeriod(TIMER_IDLE_CHECK), 500);
    // The large frame: 252-pixel container plus 4 pixels on each side.
    EXPECT_EQ(main().width(), 260);
    EXPECT_EQ(main().container(1)->geometry(), QRect(4, 26, 252, 247));
}

// One display mode of the window: the message that switches to it, the number of its container and
// the panels that live there.
struct ShownPanelCase {
    const char* mode;
    unsigned modeMessage;
    int container;
    std::vector<int> panels;
};

// Asked for by its number, as the program's commands ask, every panel is the one shown, in the
// container of its display mode; the delivery notice floats apart and no panel command reaches
// it.
TEST_F(AppFixture, EveryPanelAskedForIsTheOneShownInItsContainer) {
    const ShownPanelCase cases[] = {
        {"large",
         MSG_MODE_LARGE,
         1,
         {131, 115, 183, 181, 182, 132, 136, 129, 130, 141, 142, 170, 172, 174, 175}},
        {"power", MSG_MODE_POWER, 2, {118, 180, 138}},
    };
    logIn();
    // Panel 174 is refused to an account that may not pay, which would break the round through the
    // panels.
    main().session().profile.canPay.set("-1");
    size_t panels = 0;
    for (const ShownPanelCase& c : cases) {
        main().send(c.modeMessage, 0, 0);
        pump();
        for (int id : c.panels) {
            SCOPED_TRACE(testing::Message() << c.mode << " panel " << id);
            // Sent, not posted: what a shown panel starts to load cannot answer in between.
            main().send(MSG_SHOW_PANEL, id, 0);
            EXPECT_EQ(shownPanel(), id);
            Panel* panel = main().findPanel(id);
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(main().container(c.container)->isAncestorOf(panel));
            EXPECT_TRUE(panel->isVisible());
        }
        panels += c.panels.size();
    }
    // 15 large and 3 small panels make 18. A panel added to the window but not to the table makes
    // the two counts differ.
    EXPECT_EQ(main().panels().size(), panels) << "a panel that no command shows";
    ASSERT_NE(main().findFloating(DeliveryNotice::templateId), nullptr);
    EXPECT_EQ(main().findPanel(DeliveryNotice::templateId), nullptr);
}

TEST_F(AppFixture, ComposeWithoutSendRightShowsThePinPanel) {
    logIn("0");
    showPanel(115);
    EXPECT_EQ(shownPanel(), 172);
    // The current panel is the one asked for, not the substitute on view, so the two numbers
    // differ here.
    EXPECT_EQ(main().currentPanelId(), 115);

    // An empty status counts like "0": there is no right to send, and panel 172 stands in for
    // compose. With "3" the compose panel itself is shown.
    main().session().profile.status.set("");
    showPanel(115);
    EXPECT_EQ(shownPanel(), 172);

    main().session().profile.status.set("3");
    showPanel(115);
    EXPECT_EQ(shownPanel(), 115);
}

// The packages panel loads its options as it is shown; with no service behind the fixture,
// the load's failure text may already stand over it: the worker's reason, or without one the
// general text.
testing::AssertionResult packagesShown(int shownPanel, const String& errorText) {
    const std::string text(errorText.view());
    if (shownPanel == 174 ||
        (shownPanel == ErrorPanel::templateId &&
         (text == "could not connect to zup service...\r\nplease try again\r\n" ||
          text.starts_with("comms error\r\n"))))
        return testing::AssertionSuccess();
    // Names the panel and the text, since a plain boolean would leave the reader of a failure
    // without both.
    return testing::AssertionFailure()
           << "the packages panel (174) was asked for, panel " << shownPanel
           << " is shown; the error panel reads \"" << text << "\"";
}

TEST_F(AppFixture, PackagesOnlyWhenTheAccountMayPay) {
    logIn();
    // Puts a known panel on view first, so that a refusal can be seen by 115 staying where it is.
    showPanel(115);
    main().session().profile.canPay.set("0");
    showPanel(174);
    EXPECT_EQ(shownPanel(), 115) << "the packages panel asked for by an account that cannot pay";
    // The refused panel is still recorded as the current one, although it was not shown.
    EXPECT_EQ(main().currentPanelId(), 174);

    main().session().profile.canPay.set("-1");
    showPanel(174);
    EXPECT_TRUE(packagesShown(shownPanel(), main().errorPanel()->text()));
}

TEST_F(AppFixture, ShowingPanelZeroHidesAllAndKeepsTheCurrentPanel) {
    showPanel(0);
    EXPECT_EQ(shownPanel(), 0);
    // Hiding the panels does not count as a change of panel: the 131 shown at the start stays
    // recorded.
    EXPECT_EQ(main().currentPanelId(), 131);
}

TEST_F(AppFixture, AShowPanelReachingAPanelGoesToTheMainWindow) {
    // Posted to panel 131 and not to the window; that 132 appears shows that the panel passes the
    // message on.
    main().findPanel(131)->post(MSG_SHOW_PANEL, 132, 0);
    pump();
    EXPECT_EQ(shownPanel(), 132);
}

TEST_F(AppFixture, StatusDisplayFollowsSessionBusyAndNetwork) {
    // The session state, the network state and the number of running requests, with the status
    // image and the tray icon they must lead to.
    struct Case {
        int sessionState;
        int networkState;
        int inFlight;
        int gif;
        int trayIcon;
    };
    // A network state of -1 looks the same as a session state of -1, whatever the other one says:
    // 133 and 168 when idle, 152 and 169 while requests run. The connected image 134 needs both
    // states at 1.
    const Case cases[] = {
        {0, 1, 0, 132, 157},  {1, 1, 0, 134, 155},  {1, 1, 1, 135, 156},  {-1, 1, 0, 133, 168},
        {1, -1, 0, 133, 168}, {0, -1, 0, 133, 168}, {-1, 1, 2, 152, 169}, {1, -1, 1, 152, 169},
    };
    main().postCommand(CMD_DOCK); // the tray shows the state only while the window is hidden
    pump();
    ASSERT_FALSE(main().isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sessionState << " " << c.networkState << " " << c.inFlight);
        main().setSessionState(c.sessionState);
        main().post(MSG_NETWORK_STATE, c.networkState, 0);
        pump();
        // updateStatus takes a change, not a count. Between the last two rows, with 2 requests
        // counted and 1 wanted, it is given -1.
        main().updateStatus(c.inFlight - main().requestsInFlight());
        EXPECT_EQ(main().statusImage(), c.gif);
        EXPECT_EQ(main().trayIcon().shownResource(), c.trayIcon);
    }
}

TEST_F(AppFixture, RequestCountTurnsTheStatusButtonBusyAndBack) {
    logIn();
    EXPECT_EQ(main().statusImage(), 134);
    // This message carries a change as well: 1 adds a request to the count and the -1 below takes
    // it off again.
    main().post(MSG_REQUEST_COUNT, 1, 0);
    pump();
    EXPECT_EQ(main().statusImage(), 135);
    main().post(MSG_REQUEST_COUNT, -1, 0);
    pump();
    EXPECT_EQ(main().statusImage(), 134);
    EXPECT_EQ(main().requestsInFlight(), 0);
    // While the window is visible the tray keeps the program icon.
    EXPECT_EQ(main().trayIcon().shownResource(), 150);
}

TEST_F(AppFixture, CancelAllWithIdleWorkersReachesEveryPanel) {
    logIn();
    RecordingWindow* probe = new RecordingWindow;
    // Registered with the application, so that the probe receives what is passed on to the panels.
    application->addDialog(probe);
    main().post(MSG_CANCEL_ALL, 0, 0);
    pump();
    EXPECT_EQ(main().requestsInFlight(), 0);
    ASSERT_EQ(probe->messages.size(), 1u);
    EXPECT_EQ(std::get<0>(probe->messages[0]), MSG_CANCEL_ALL);
    // Taken out of the application before it is deleted, or a pointer to a dead window would stay
    // behind.
    application->removeDialog(probe);
    delete probe;
}

TEST_F(AppFixture, ErrorPanelReturnsToTheStoredPanel) {
    // A returnId of 0 stands for the panel on view before the error: the first row shows 132 and
    // comes back to 132. The second names 129 outright. The third starts on the error panel and
    // returns to the 129 stored by the second, so the order of the rows matters.
    struct Case {
        int shownBefore;
        int returnId;
        int expectedReturn;
    };
    // Shown from the error panel itself, the return panel stored before stays.
    const Case cases[] = {{132, 0, 132}, {131, 129, 129}, {136, 0, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownBefore);
        showPanel(c.shownBefore);
        main().showError("no connection\r\nto the service", "42", c.returnId);
        pump();
        ASSERT_EQ(shownPanel(), 136);
        // The text goes in with \r\n and is read back from the control with single newlines.
        EXPECT_EQ(controlText(main().errorPanel()->control(ErrorPanel::textId)),
                  "no connection\nto the service");
        EXPECT_EQ(controlText(main().errorPanel()->control(ErrorPanel::codeId)), "42");
        static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
        pump();
        EXPECT_EQ(shownPanel(), c.expectedReturn);
        EXPECT_TRUE(main().errorPanel()->text().isEmpty());
    }
}

TEST_F(AppFixture, ErrorTextIsCutToItsFieldInCharacters) {
    String text;
    for (int i = 0; i < 300; ++i)
        text += "\xc3\xa9"; // two bytes each
    main().showError(text, "1234567", 0);
    // The limit counts characters, while length() counts bytes: 300 characters are cut to 255,
    // which are 510 bytes. A cut after 255 bytes would split a character in two.
    EXPECT_EQ(main().errorPanel()->text(), text.leftChars(255));
    EXPECT_EQ(main().errorPanel()->text().length(), 510);
    // The code has a limit of its own: seven digits are cut to the first five.
    EXPECT_EQ(main().errorPanel()->code(), "12345");
}

TEST_F(AppFixture, SubscriptionCountdownEndsWithTheExpiryNotice) {
    logIn();
    main().session().profile.canPay.set("-1");
    // Two seconds are left, so two ticks use them up: the first leaves "1", the second stops the
    // timer and shows the notice.
    main().session().profile.subExpiry.set("2");
    main().armSubscriptionTimer();
    ASSERT_EQ(main().timerPeriod(TIMER_SUBSCRIPTION), 1000);
    main().fireTimer(TIMER_SUBSCRIPTION);
    pump();
    EXPECT_EQ(main().session().profile.subExpiry, "1");
    EXPECT_NE(shownPanel(), 136);
    main().fireTimer(TIMER_SUBSCRIPTION);
    pump();
    EXPECT_FALSE(main().timerArmed(TIMER_SUBSCRIPTION));
    ASSERT_EQ(shownPanel(), 136);
    EXPECT_EQ(main().errorPanel()->text(), "your subscription has expired");
    // The notice does not lead back to the panel before it but on to the packages, which the
    // account may see because canPay was set above.
    static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
    pump();
    EXPECT_TRUE(packagesShown(shownPanel(), main().errorPanel()->text())) << shownPanel();
}

TEST_F(AppFixture, NetworkFailureWithNeverGoesAwayAfterFiveMinutes) {
    logIn();
    // Even "never" arms the timer after a network failure, with 300000 ms. The session stays open
    // until the timer fires.
    main().session().profile.followTime.set("never");
    // Gives the session a key, because the check that it was cleared would otherwise prove
    // nothing.
    main().session().skey = "k1";
    main().post(MSG_NETWORK_STATE, -1, 0);
    pump();
    ASSERT_TRUE(main().timerArmed(TIMER_NETWORK_AWAY));
    EXPECT_EQ(main().timerPeriod(TIMER_NETWORK_AWAY), 300000);
    EXPECT_EQ(main().sessionState(), 1);
    main().fireTimer(TIMER_NETWORK_AWAY);
    EXPECT_EQ(main().sessionState(), -1);
    EXPECT_TRUE(main().session().skey.isEmpty());
    EXPECT_FALSE(main().timerArmed(TIMER_NETWORK_AWAY));
    EXPECT_EQ(main().statusImage(), 133);
    // Going away this way never says "following".
    EXPECT_FALSE(main().statusText().held());
}

TEST_F(AppFixture, AnAnswerAfterANetworkFailureCallsOffTheStepAway) {
    logIn();
    main().session().profile.followTime.set("5min");
    main().post(MSG_NETWORK_STATE, -1, 0);
    pump();
    ASSERT_TRUE(main().timerArmed(TIMER_NETWORK_AWAY));
    // A report of 1 calls off the pending step away; the session goes on as if the failure had not
    // happened.
    main().post(MSG_NETWORK_STATE, 1, 2);
    pump();
    EXPECT_FALSE(main().timerArmed(TIMER_NETWORK_AWAY));
    EXPECT_EQ(main().sessionState(), 1);
}

TEST_F(AppFixture, NetworkFailureWhileLoggedOutNeverGoesAway) {
    main().session().profile.followTime.set("1min");
    main().post(MSG_NETWORK_STATE, -1, 0);
    pump();
    // The timer is armed even with nobody logged in, and "1min" gives 60000 ms. When it fires, a
    // session state of 0 stays 0 and does not become -1.
    EXPECT_EQ(main().timerPeriod(TIMER_NETWORK_AWAY), 60000);
    main().fireTimer(TIMER_NETWORK_AWAY);
    EXPECT_EQ(main().sessionState(), 0);
}

TEST_F(AppFixture, AwayWithTheNoticeHoldsFollowing) {
    logIn();
    main().session().profile.followTime.set("5min");
    main().startAway(true);
    EXPECT_EQ(main().windowTitle(), "following");
    EXPECT_TRUE(main().statusText().held());
    // A held text refuses to be replaced and says so by returning false, so a later status cannot
    // wipe out the notice.
    EXPECT_FALSE(main().setStatusText("hello"));
}

TEST_F(AppFixture, ComposeTextKeepsAtMost159Characters) {
    logIn();
    showPanel(115);
    // 200 characters of two bytes are cut to 159, which makes 318 bytes; the 200 plain letters
    // further down end as 159 bytes. The limit counts characters in both cases.
    String text;
    for (int i = 0; i < 200; ++i)
        text += "\xc3\xa9";
    main().setComposeText(text);
    EXPECT_EQ(main().composeText(), text.leftChars(159));
    EXPECT_EQ(main().composeText().length(), 318);
    String plain(std::string(200, 'a'));
    main().setComposeText(plain);
    EXPECT_EQ(main().composeText().length(), 159);
    main().postCommand(CMD_NEW_MESSAGE);
    pump();
    EXPECT_TRUE(main().composeText().isEmpty());
}

TEST_F(AppFixture, HelpOpensTheRedirectPageAndBringsTheWindowBack) {
    // The help address keeps the scheme, host and port of serverBase but replaces its path, so
    // /app/x is not found in the result.
    main().session().serverBase = "http://127.0.0.1:8080/app/x";
    // The space, the @ and the & have to be escaped in the query. A bare & would end the value of
    // skey after "k".
    main().session().profile.cn.set("a b@c.d");
    main().session().skey = "k&1";
    // The id in the address is that of the panel which received the message, 131; the 999 sent
    // along does not turn up in it.
    main().findPanel(131)->post(MSG_HELP, 999, 0);
    pump();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0],
              "http://127.0.0.1:8080/help/redir.asp?id=131&cn=a%20b%40c.d&skey=k%261");
}

TEST_F(AppFixture, ExitHidesThePanelsRemovesTheTrayIconAndCloses) {
    logIn();
    // The icon has to be there first, or its absence after the exit would prove nothing.
    ASSERT_TRUE(main().trayIcon().present());
    main().postCommand(CMD_EXIT);
    pump();
    EXPECT_EQ(shownPanel(), 0);
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_FALSE(main().trayIcon().present());
    // Counts the removals: the icon must go exactly once, although the window closes as part of
    // the same exit.
    EXPECT_EQ(tray.deletes, 1);
    EXPECT_FALSE(main().isVisible());
    EXPECT_FALSE(main().timerArmed(TIMER_IDLE_CHECK));
}

TEST_F(AppFixture, CancelAllStopsARunningRequestAndCountsItOut) {
    logIn();
    // Nothing is answered on a silent port, so the request stays in flight until it is cancelled.
    LoopbackPort port(LoopbackPort::Silent);
    // Named as the receiver of the completion. It has to stay empty to the end, because a
    // cancelled request must not report back.
    RecordingWindow requester;
    main()
        .worker(MainWindow::PollWorker)
        .start(formatted("http://127.0.0.1:%d/app/poll.asp", port.port()), &requester,
               MSG_REQUEST_DONE, 1, 1, String(), 0, 0);
    // The count need not have risen yet when start returns, so the test waits for it before it
    // cancels.
    ASSERT_TRUE(waitFor([&] { return main().requestsInFlight() != 0; }, "a request in flight"));
    ASSERT_EQ(main().requestsInFlight(), 1);
    EXPECT_EQ(main().statusImage(), 135);
    main().post(MSG_CANCEL_ALL, 0, 0);
    pump();
    EXPECT_EQ(main().requestsInFlight(), 0);
    // The image falls back to the idle one, which shows that the cancelled request was taken off
    // the count and the display brought up to date.
    EXPECT_EQ(main().statusImage(), 134);
    EXPECT_FALSE(main().worker(MainWindow::PollWorker).busy());
    EXPECT_TRUE(requester.messages.empty());
}

TEST_F(AppFixture, ASystemErrorIsShownInItsOwnWords) {
    // In US English, whatever language the user reads.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "en_US.UTF-8"), nullptr);
    // LANGUAGE chooses the message language in a locale other than "C", which is why en_US is set
    // first. strerror now answers in German, and the report must read English in spite of it.
    setenv("LANGUAGE", "de", 1);
    const std::string german = std::strerror(ENOENT);
    showPanel(132);
    // Set directly before the report, since a call in between, such as showing the panel, could
    // change errno.
    errno = ENOENT;
    main().reportSystemError();
    // Environment and locale are put back before the next assertion, which can leave the test
    // early and would pass them on to later tests.
    unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, locale.c_str());
    ASSERT_NE(german, "No such file or directory") << "no German system texts installed";
    pump();
    ASSERT_EQ(shownPanel(), 136);
    EXPECT_EQ(main().errorPanel()->text(), "No such file or directory");
    EXPECT_EQ(main().errorPanel()->returnPanelId(), 132);
}

TEST_F(AppFixture, BackFromAwayWhenTheNetworkReturnsLogsInAgain) {
    logIn();
    main().session().profile.followTime.set("5min");
    main().startAway(true);
    ASSERT_TRUE(main().statusText().held());
    network.force(true);
    // The check finds the network up and the session away. It releases the held text and starts a
    // login, which puts "hello" in the caption.
    main().fireTimer(TIMER_IDLE_CHECK);
    EXPECT_FALSE(main().statusText().held());
    EXPECT_EQ(main().windowTitle(), "hello");
    // The login that this set off fails (nothing answers here); let it end before the caption
    // is looked at again.
    ASSERT_TRUE(settled({&main().loginPanel()->worker()}));

    // Not while the last report said the service was out of reach, nor while offline.
    main().setStatusText("away again");
    main().post(MSG_NETWORK_STATE, -1, 0);
    pump();
    // Away without the notice this time, so the caption is not held. Had the check started a
    // login, "hello" would have replaced "away again".
    main().startAway(false);
    main().fireTimer(TIMER_IDLE_CHECK);
    EXPECT_EQ(main().windowTitle(), "away again");

    // The other half of the condition: the last report is good now, but the machine is offline,
    // and again no login may start.
    main().post(MSG_NETWORK_STATE, 1, 0);
    pump();
    network.force(false);
    main().fireTimer(TIMER_IDLE_CHECK);
    EXPECT_EQ(main().windowTitle(), "away again");
}

TEST_F(AppFixture, ErrorPanelShowsItsTextFromTheFirstLineAndFiveDigitCodes) {
    // A text for the error panel, and whether it is short enough to be seen without scrolling.
    struct Case {
        std::string text;
        bool fitsWhole;
    };
    const Case cases[] = {
        {"unable 2 contact zup service\r\n", true},
        {"unable 2 connect 2 zup service\r\n", true},
        {"comms error\r\ncould not connect to zup service...\r\nplease try again\r\n", true},
        {"unknown user\r\nplease check you email address\r\nor register a new user", true},
        {"error reading messages\r\ncould not connect to zup service...\r\nplease try again\r\n",
         true},
        {"your session has ended\r\n\r\n(code: 212)\r\n\r\n", true},
        // Too long for the smallest font: the first line still shows.
        {std::string(40, '\n') + "the end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        main().showError(String(c.text), "12029", 0);
        pump();
        ASSERT_EQ(shownPanel(), ErrorPanel::templateId);
        auto* edit = qobject_cast<DynEdit*>(main().errorPanel()->control(ErrorPanel::textId));
        ASSERT_NE(edit, nullptr);
        // The view has to start at the top, even for the last case, whose 41 lines do not fit.
        EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
        // A scroll range of zero means that the whole text is in view.
        if (c.fitsWhole) {
            EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0);
        }
        QWidget* code = main().errorPanel()->control(ErrorPanel::codeId);
        EXPECT_EQ(controlText(code), "12029");
        // Measures the five digits in the font of the field, because controlText would return the
        // code in full even if it were clipped on the screen.
        EXPECT_LE(code->fontMetrics().horizontalAdvance("12029"), code->contentsRect().width());
        static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
        pump();
    }
}
