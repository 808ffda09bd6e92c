#include "IdleStandIn.h"
#include "ServiceFixture.h"
#include "branding/AboutPanel.h"
#include "messaging/MessageViewer.h"
#include "session/LoginPanel.h"

#include <QLabel>

#include <algorithm>

namespace {

// Ann logged in through the login panel against zupd, with a stand-in idle-hook library whose
// idle time the test sets; Ben is played by the test over HTTP.
class FollowWhenAwayTest : public ServiceFixture {
protected:
    void beforeStart() override {
        platform.clock = &clock;
        platform.idleLibraryPath = library;
    }
    void SetUp() override {
        ServiceFixture::SetUp();
        // Someone at the keyboard when the program starts.
        setIdle(0);
    }
    // Ann's follow-when-away time as setup saves it, sent back as `it` with her next login.
    void setFollowSeconds(int seconds) {
        const std::string skey = zupd->login(demo::ann, demo::annPassword);
        const Reply saved =
            zupd->post("/app/profile.asp", "action=save&" + sessionOf(demo::ann, skey) +
                                               "&followTime=" + std::to_string(seconds));
        ASSERT_EQ(saved.rc(), "0") << saved.body;
        // An open session of Ann's own would count her as online.
        zupd->post("/app/session.asp", sessionOf(demo::ann, skey) + "&logout", true);
    }
    void setIdle(std::uint32_t ms) { ::setIdle(library, clock, ms); }
    std::string caption() { return main().windowTitle().toStdString(); }
    int count(const std::string& page, const std::string& part) {
        const std::vector<std::string> seen = requests(page);
        return static_cast<int>(std::count_if(seen.begin(), seen.end(), [&](const std::string& r) {
            return r.find(part) != std::string::npos;
        }));
    }
    void benSends(const std::string& text) {
        const std::string skey = zupd->login(demo::ben, demo::benPassword);
        const Reply sent =
            zupd->post("/app/dsms.asp", sessionOf(demo::ben, skey) + "&msg=" + formEncode(text) +
                                            "&sci=3&toNRs=" + demo::annNumber);
        ASSERT_EQ(sent.rc(), "0") << sent.body;
    }
    bool awayAfterCheck() {
        main().fireTimer(TIMER_IDLE_CHECK);
        return main().sessionState() == -1;
    }

    StandInClock clock;
    const std::string library = idleStandIn("full");
};

TEST_F(FollowWhenAwayTest, TheAccountsAwayTimeSetsTheThresholdOfTheAwayCheck) {
    struct Case {
        int it;
        int threshold; // 5 and 4000 leave the one before
        bool following;
    };
    // The order matters: 5 and 4000 must keep the 6 of the first case, and each later case starts
    // with Ann away from the one before. The sign of the threshold tells whether messages follow
    // her, its size the seconds, so 0 gives -300: away after 300 s without following.
    const Case cases[] = {{6, 6, true}, {5, 6, true}, {4000, 6, true}, {0, -300, false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.it);
        setFollowSeconds(c.it);
        // Counted after setFollowSeconds, so that the login made there over HTTP is not taken for
        // the program's own.
        const int logins = count("session.asp", "passwd=");
        if (first) {
            ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
            first = false;
        } else {
            // Input again: the fresh login brings the new away time.
            setIdle(0);
            main().fireTimer(TIMER_IDLE_CHECK);
            // The login has not been answered yet, so the prefix still goes by the threshold of
            // the case before, which is 6 in the later cases and gives "< hello".
            EXPECT_EQ(caption(),
                      (main().followThresholdSeconds() > 0 ? "< " : "> ") + std::string("hello"));
            ASSERT_TRUE(waitFor([&] { return main().sessionState() == 1; }, "the fresh login"));
            ASSERT_TRUE(waitForIdle());
        }
        EXPECT_EQ(count("session.asp", "passwd="), logins + 1);
        EXPECT_EQ(main().followThresholdSeconds(), c.threshold);

        // The sign is dropped before the unsigned multiplication, where -300 would wrap to a huge
        // number. The limit itself still counts as present: with 6, an idle time of 6000 ms stays
        // and 7000 ms goes away.
        const std::uint32_t thresholdMs = std::abs(c.threshold) * 1000u;
        setIdle(thresholdMs);
        EXPECT_FALSE(awayAfterCheck());
        const int logouts = count("session.asp", "&logout");
        setIdle(thresholdMs + 1000);
        EXPECT_TRUE(awayAfterCheck());
        EXPECT_TRUE(main().session().skey.isEmpty());
        EXPECT_EQ(caption().find("following") != std::string::npos, c.following) << caption();
        // The skey is cleared at once, but the logout request runs on the worker and must be
        // finished before it is counted.
        ASSERT_TRUE(settled({&loginPanel().worker()}));
        EXPECT_EQ(count("session.asp", "&logout"), logouts + 1);
    }
}

TEST_F(FollowWhenAwayTest, AwayMessagesAreForwardedAndInputBringsAnnBack) {
    setFollowSeconds(30);
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    EXPECT_EQ(main().followThresholdSeconds(), 30);
    EXPECT_GT(count("session.asp", "d1v=3.7.0.1"), 0);
    EXPECT_GT(count("poll.asp", "d1v=3.7.0.1"), 0);

    // Nothing touched for 31 s: the away check itself goes away within its period.
    setIdle(31000);
    ASSERT_TRUE(waitFor([&] { return main().sessionState() == -1; }, "going away"));
    EXPECT_EQ(caption(), "< following");
    ASSERT_TRUE(settled({&loginPanel().worker()}));
    // Still nobody there: still away.
    setIdle(45000);
    main().fireTimer(TIMER_IDLE_CHECK);
    EXPECT_EQ(main().sessionState(), -1);

    benSends("while you were out");
    const std::string forwarded = zupd->admin({"forwarded", demo::ann});
    EXPECT_NE(forwarded.find("while you were out"), std::string::npos) << forwarded;

    // The check is not fired by hand here; its own period has to notice the input and start the
    // login.
    setIdle(0);
    ASSERT_TRUE(waitFor([&] { return main().sessionState() == 1; }, "the fresh login"));
    ASSERT_TRUE(waitForIdle());
    benSends("welcome back");
    // Polled by hand, so the test need not wait for the next regular poll. The answer comes later,
    // hence the wait for a viewer.
    main().poll(false, false);
    ASSERT_TRUE(waitFor(
        [&] {
            for (MessageViewer* viewer : openViewers()) {
                if (viewer->text().str().find("welcome back") != std::string::npos)
                    return true;
            }
            return false;
        },
        "Ben's message in a viewer"));
    EXPECT_EQ(zupd->admin({"forwarded", demo::ann}).find("welcome back"), std::string::npos);
}

TEST_F(FollowWhenAwayTest, TheAboutPanelCountsDownWhileIdleAndJumpsBackAfterInput) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    ASSERT_EQ(main().followThresholdSeconds(), 300); // the demo account's 5min
    showPanel(AboutPanel::templateId);
    auto& about = *static_cast<AboutPanel*>(main().findPanel(AboutPanel::templateId));
    auto diagnostics = [&] {
        EXPECT_TRUE(about.fireTimer(AboutPanel::diagnosticsTimer));
        return qobject_cast<QLabel*>(about.control(AboutPanel::diagnosticsId))
            ->text()
            .toStdString();
    };
    // The number after i is the whole seconds left of the 300. Idle time is cut to full seconds:
    // 10000 ms leaves 290, and 11999 ms counts as 11 s and leaves 289.
    setIdle(10000);
    EXPECT_EQ(diagnostics(), "2.2.5.1/d1v3.7.0.1/p10/i290/h1");
    setIdle(11999);
    EXPECT_EQ(diagnostics(), "2.2.5.1/d1v3.7.0.1/p10/i289/h1");
    setIdle(0);
    EXPECT_EQ(diagnostics(), "2.2.5.1/d1v3.7.0.1/p10/i300/h1");
}

} // namespace
