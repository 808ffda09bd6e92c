#include "ServiceFixture.h"

#include "core/FormEncode.h"
#include "session/LoginPanel.h"
#include "session/SettingsStore.h"
#include "shell/PanelContainer.h"
#include "shell/Skin.h"
#include "shell/TextWindow.h"
#include "support/Wait.h"

#include <functional>
#include <string>
#include <vector>

// The timer's own period is longer than any test here, so that only the polls a test starts run:
// one more from the timer would use up a fault or find the poll worker busy.
class PollTest : public LoggedInFixture {
protected:
    PollTest() { serveOptions = {"--poll-period", "3600"}; }
};

TEST_F(PollTest, TheQueryCarriesTheSessionOnlyWhenTheAccountMayPollWithIt) {
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    const std::string skey = main().session().skey.str();
    struct Case {
        const char* status;
        int sessionState;
        bool oldVersion, colour;
        std::string query;
    };
    const Case cases[] = {
        {"1", 1, false, false, "?cn=ann%40zup.test&skey=" + skey + "&av=2.2.5.1&d1v=0.0.0.0"},
        {"1", 1, true, true, "?cn=ann%40zup.test&skey=" + skey + "&av=2.0.0.0&color=7&d1v=0.0.0.0"},
        {"4", 1, false, false, "?&av=2.2.5.1&d1v=0.0.0.0"},
        {"1", -1, true, false, "?&av=2.2.5.1&d1v=0.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        main().session().profile.status.set(c.status);
        main().setSessionState(c.sessionState);
        ASSERT_TRUE(main().poll(c.oldVersion, c.colour));
        EXPECT_EQ(poller.path().str(), "/app/poll.asp" + c.query);
        EXPECT_EQ(poller.verbFlag(), 1);
        EXPECT_EQ(poller.secure(), 0);
        // The next round needs an idle worker, or its poll() would return false.
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(PollTest, TheTimerPollsAndReArms) {
    ASSERT_EQ(requests("poll.asp").size(), 1u) << "the login's poll";
    ASSERT_TRUE(main().fireTimer(TIMER_POLL));
    EXPECT_EQ(main().timerPeriod(TIMER_POLL), 3600000);
    // Not the worker's busy flag: on a loaded machine the answer may already be in. What the
    // service received shows that the timer polled.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(requests("poll.asp").size(), 2u);

    main().postCommand(CMD_POLL_NOW);
    pump();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(requests("poll.asp").size(), 3u);
}

class SlowPollPeriodTest : public LoggedInFixture {
protected:
    // The constructor runs before SetUp(), so the option is in place by the time the fixture is
    // set up.
    SlowPollPeriodTest() { serveOptions = {"--poll-period", "30"}; }
};

TEST_F(SlowPollPeriodTest, ThePeriodTheServiceSendsIsTaken) {
    EXPECT_EQ(main().pollIntervalSeconds(), 30);
    // The service states the period in seconds and the timer takes milliseconds: 30 becomes 30000.
    // Firing the timer must not bring back the usual 10000.
    EXPECT_EQ(main().timerPeriod(TIMER_POLL), 30000);
    ASSERT_TRUE(main().fireTimer(TIMER_POLL));
    EXPECT_EQ(main().timerPeriod(TIMER_POLL), 30000);
}

TEST_F(AppFixture, APeriodBelowOneSecondPollsOnceASecondEveryTime) {
    // Zero and a negative period are both raised to 1000 milliseconds.
    for (const char* pt : {"0", "-5"}) {
        SCOPED_TRACE(pt);
        String text = formatted("<Response rc=\"0\" pt=\"%s\"/>", pt);
        XmlNode answer;
        ASSERT_TRUE(answer.parse(text));
        main().processAnswer(answer, false);
        EXPECT_EQ(main().timerPeriod(TIMER_POLL), 1000);
        // Two expiries, because the lower limit must hold each time the timer is armed again and
        // not just when the answer is processed.
        for (int expiry = 0; expiry < 2; ++expiry) {
            ASSERT_TRUE(main().fireTimer(TIMER_POLL));
            EXPECT_EQ(main().timerPeriod(TIMER_POLL), 1000);
        }
        // Firing the timer started a poll, which is dropped so that it does not run on into the
        // next round.
        main().worker(MainWindow::PollWorker).cancel();
    }
}

TEST_F(PollTest, NoPollStartsWhileTheLastOneRetries) {
    LoopbackPort silent(LoopbackPort::Silent);
    main().session().serverBase = String(formatted("127.0.0.1:%d", silent.port()));
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    poller.setTimeout(std::chrono::seconds(1));
    ASSERT_TRUE(main().poll(false, false));
    EXPECT_FALSE(main().poll(false, false));
    ASSERT_TRUE(waitFor([&] { return poller.retries() >= 1; }, "a retry of the poll"));
    EXPECT_TRUE(poller.busy());
    EXPECT_FALSE(main().poll(false, false));
    poller.cancel();
    EXPECT_EQ(shownPanel(), 115);
}

// A worker turns idle just before it posts its completion. A poll asked for in that gap, before
// the completion is handled, must not take the worker over: its answer would be lost.
TEST_F(PollTest, APollAskedForBeforeTheLastAnswerIsHandledLosesNothing) {
    struct Case {
        const char* who;
        std::function<void()> askForAPoll;
    };
    const Case cases[] = {
        {"the poll timer", [this] { ASSERT_TRUE(main().fireTimer(TIMER_POLL)); }},
        {"poll now", [this] { main().sendCommand(CMD_POLL_NOW); }},
    };
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    const std::string ben = zupd->login(demo::ben, demo::benPassword);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const std::string text = std::string("sent while ") + c.who + " went off";
        const Reply sent =
            zupd->post("/app/dsms.asp", sessionOf(demo::ben, ben) + "&msg=" + formEncode(text) +
                                            "&sci=3&toNRs=" + demo::annNumber);
        ASSERT_EQ(sent.status, 200);
        const size_t polls = requests("poll.asp").size();
        ASSERT_TRUE(main().poll(false, false));
        // No event is delivered while the attempt ends: its completion waits in the queue.
        ASSERT_TRUE(waitUntil([&] { return !poller.busy() && !poller.attemptRunning(); },
                              "the poll's answer to be posted"));
        c.askForAPoll();
        ASSERT_TRUE(settled(poller));
        EXPECT_EQ(requests("poll.asp").size(), polls + 1) << "a poll over the pending answer";
        EXPECT_NE(main().inbox().find(nullptr, text), nullptr) << "the message the answer brought";
        const std::vector<MessageViewer*> viewers = openViewers();
        ASSERT_FALSE(viewers.empty());
        EXPECT_EQ(viewers.back()->text().str(), "Ben> " + text);
    }
}

TEST_F(PollTest, ABroadcastIsShownOnceAndItsTimeGoesBack) {
    zupd->admin({"broadcast", "service news"});
    main().postCommand(CMD_POLL_NOW);
    pump();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(main().openBroadcasts().size(), 1u);
    EXPECT_EQ(main().openBroadcasts()[0]->text().str(), "service news");
    const String mdt = main().lastBroadcastTime();
    ASSERT_FALSE(mdt.isEmpty());
    // The time is also written to the settings, from which it can be read at the next start.
    EXPECT_EQ(SettingsStore().readAtStart().lastBroadcastTime.str(), mdt.str());

    ASSERT_TRUE(main().poll(false, false));
    const std::string path = main().worker(MainWindow::PollWorker).path().str();
    // The stored time travels in a query, so it is compared in its encoded form.
    EXPECT_NE(path.find("&lbcmdt=" + formEncode(mdt).str()), std::string::npos) << path;
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(main().openBroadcasts().size(), 1u);
}

TEST_F(PollTest, AnEndedSessionLogsOutWithoutAWord) {
    zupd->admin({"end-sessions", demo::ann});
    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(waitFor([this] { return main().sessionState() == 0; }, "the logout"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(main().session().skey.isEmpty());
    EXPECT_NE(shownPanel(), 136);
}

TEST_F(PollTest, ASessionToRenewLogsInAgain) {
    const std::string oldSkey = main().session().skey.str();
    zupd->admin({"renew-sessions", demo::ann});
    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(
        waitFor([this] { return requests("session.asp").size() == 2; }, "a second login request"));
    // The key may be empty for a while during the renewal, and an empty key also differs from the
    // old one. Hence the wait asks for a live session and a key that is both new and not empty.
    ASSERT_TRUE(waitFor(
        [&] {
            return main().sessionState() == 1 && !main().session().skey.isEmpty() &&
                   main().session().skey.str() != oldSkey;
        },
        "a new session key"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_NE(shownPanel(), 136);
}

// The renewal reaches one request, and the next one out with the same key finds its session
// ended: that refusal is the renewal's own, so the login it started goes on and the person keeps
// their session, their contacts and their panel.
TEST_F(PollTest, AnotherRequestRefusedForTheKeyBeingRenewedLeavesTheNewLoginToFinish) {
    const String oldSkey = main().session().skey;
    const int contacts = main().contactsRoot().children().count();
    ASSERT_GT(contacts, 0);
    // The login's answer comes late (its page has acted), so that the second poll is answered
    // while the login runs; its timeout is long enough that the wait never times it out.
    loginPanel().worker().setTimeout(std::chrono::seconds(120));
    zupd->admin({"fault", "session.asp", "delay", "--count", "1", "--ms", "10000"});
    zupd->admin({"renew-sessions", demo::ann});
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    ASSERT_TRUE(main().fireTimer(TIMER_POLL));
    ASSERT_TRUE(settled(poller));
    ASSERT_TRUE(waitFor([this] { return loginPanel().worker().busy(); }, "the login again"));

    // The timer's next poll, with the key the renewal ended.
    ASSERT_TRUE(main().fireTimer(TIMER_POLL));
    ASSERT_TRUE(settled(poller));
    EXPECT_TRUE(contains(main().worker(MainWindow::PollWorker).path().str(), oldSkey.str()));
    EXPECT_EQ(main().contactsRoot().children().count(), contacts);
    ASSERT_TRUE(loginPanel().worker().busy()) << "the login was cancelled or answered first";

    ASSERT_TRUE(waitFor(
        [&] {
            return main().sessionState() == 1 && !main().session().skey.isEmpty() &&
                   main().session().skey != oldSkey;
        },
        "the new session"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(main().contactsRoot().children().count(), contacts);
    EXPECT_EQ(shownPanel(), 115);
    EXPECT_EQ(shownError(), "");
}

TEST_F(PollTest, AFailingServiceIsRetriedAndNeverShown) {
    struct Case {
        const char* fault;
        bool retried;
    };
    // A delayed answer is late but whole, so it needs no retry; the other faults give nothing
    // usable.
    const Case cases[] = {{"html", true},        {"empty", true}, {"broken-xml", true},
                          {"no-response", true}, {"reset", true}, {"delay", false}};
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        zupd->admin({"fault", "poll.asp", c.fault, "--count", "4", "--ms", "200"});
        ASSERT_TRUE(main().poll(false, false));
        ASSERT_TRUE(waitFor(
            [&] {
                pump();
                // An idle worker alone could also mean that it gave up early, so for the retried
                // faults the retry count must have reached its limit.
                return !poller.busy() && (!c.retried || poller.retries() >= poller.retryLimit());
            },
            "the poll to end"));
        pump();
        EXPECT_EQ(shownPanel(), 115);
        EXPECT_EQ(main().sessionState(), 1);
        // Faults not used up would otherwise spoil the next case.
        zupd->admin({"clear-faults"});
    }
}

TEST_F(PollTest, PickingAColourInTheStripReportsItWithAPoll) {
    PanelContainer* strip = main().container(1);
    // Halfway between the left edges of swatches 3 and 4, which is well inside swatch 3.
    const int third = (strip->swatchLeft(3) + strip->swatchLeft(4)) / 2;
    click(strip, QPoint(third, 4));
    EXPECT_EQ(skin::skinColourIndex(skin::skinColour()), 3);
    const std::string path = main().worker(MainWindow::PollWorker).path().str();
    EXPECT_NE(path.find("&color=3"), std::string::npos) << path;
    ASSERT_TRUE(waitForIdle());
    // The service keeps the colour and sends it back with the account as cs.
    skin::setSkinColour(skin::skinChoiceColour(7));
    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(skin::skinColourIndex(skin::skinColour()), 3);
}
