/*
 * Exercises the idle monitor with several variants of a test library, from a full one to none at
 * all, and follows the effect into the version sent with requests, the caption's prefix and the
 * away check. Each test calls start before anything else, because idle() and caption() need the
 * running window. Idle time is the difference of two values the test controls: the clock's tick
 * and the last input time kept in the library.
 */
#include "idle/IdleMonitor.h"
#include "AppFixture.h"
#include "IdleStandIn.h"
#include "session/LoginPanel.h"

namespace {

// The program started with a stand-in idle-hook library and a clock the test sets.
class IdleMonitorTest : public AppFixture {
protected:
    // Left empty so that the base class does not start the program before the test has chosen its
    // library.
    void SetUp() override {}
    void start(const std::string& variant) {
        library = idleStandIn(variant);
        // Clock and path come before startApplication, which loads the library; the idle time is
        // set only once the program is up.
        platform.clock = &clock;
        platform.idleLibraryPath = library;
        startApplication();
        setIdle(0);
    }
    IdleMonitor& idle() { return main().idleMonitor(); }
    std::string caption() { return main().windowTitle().toStdString(); }
    void setIdle(std::uint32_t ms) { ::setIdle(library, clock, ms); }

    StandInClock clock;
    std::string library;
};

TEST_F(IdleMonitorTest, TheLibraryLoadedAtStartGivesItsVersionAndTheStatusPrefix) {
    start("full");
    EXPECT_TRUE(idle().idleLibraryLoaded());
    EXPECT_EQ(idle().hookInstallCount(), 1u);
    EXPECT_EQ(idle().idleLibraryVersion(), "3.7.0.1");
    // What the login, the poll and the user agent send.
    EXPECT_EQ(main().requestContext().idleLibraryVersion, "3.7.0.1");

    // "never" is the threshold until the service says otherwise.
    main().setStatusText("one");
    EXPECT_EQ(caption(), "> one");
    // A positive threshold changes the prefix from "> " to "< ". The text is set again afterwards,
    // so the caption is built with the new threshold.
    main().setFollowThresholdSeconds(30);
    main().setStatusText("two");
    EXPECT_EQ(caption(), "< two");
}

TEST_F(IdleMonitorTest, IdleTimeCountsFromTheLastInputAcrossTheTickCountsWrap) {
    start("full");
    struct Case {
        std::uint32_t now, lastInput, idle;
    };
    // The subtraction is unsigned and wraps with the tick count: 0xfffff000 lies 4096 ms before
    // the wrap, so at tick 5000 the idle time is 4096 + 5000 = 9096 ms.
    for (const Case& c : {Case{100000, 99000, 1000}, Case{5000, 0xfffff000u, 9096},
                          Case{0, 0xffffffffu, 1}, Case{7, 7, 0}}) {
        // Both values are set directly, because setIdle takes only the difference and could not
        // place them on either side of the wrap.
        clock.tick = c.now;
        controlStandIn<std::uint32_t>(library, "StandInSetLastInputTime", c.lastInput);
        EXPECT_EQ(idle().idleMilliseconds(), c.idle) << c.now << " " << c.lastInput;
    }
}

TEST_F(IdleMonitorTest, EachMissingExportGivesItsFallback) {
    start("only-install");
    // Being able to install is enough to count as loaded; the other queries then answer with fixed
    // values instead of failing.
    EXPECT_TRUE(idle().idleLibraryLoaded());
    EXPECT_EQ(idle().idleMilliseconds(), IdleMonitor::kIdleWithoutLibraryMs);
    EXPECT_EQ(idle().hookInstallCount(), 0u);
    EXPECT_EQ(idle().idleLibraryVersion(), "0.0.0.0");
    EXPECT_EQ(main().requestContext().idleLibraryVersion, "0.0.0.0");
    // Without RemoveHooks the removal counts as done.
    EXPECT_TRUE(idle().removeIdleHooks());
}

TEST_F(IdleMonitorTest, ALibraryThatCannotHookIsReleasedAndTheProgramWorksOn) {
    for (const char* variant : {"refusing", "without-install", "missing"}) {
        SCOPED_TRACE(variant);
        start(variant);
        EXPECT_FALSE(idle().idleLibraryLoaded());
        // Checked apart from the monitor's own flag: a library that was opened but would not hook
        // must also be unloaded.
        EXPECT_FALSE(libraryLoaded(library));
        EXPECT_EQ(idle().idleMilliseconds(), IdleMonitor::kIdleWithoutLibraryMs);
        EXPECT_EQ(idle().hookInstallCount(), 0u);
        EXPECT_EQ(main().requestContext().idleLibraryVersion, "0.0.0.0");
        main().setStatusText("no prefix");
        EXPECT_EQ(caption(), "no prefix");
        logIn();
        // Without a library the idle time is the constant kIdleWithoutLibraryMs, which must not
        // send the session away.
        main().fireTimer(TIMER_IDLE_CHECK);
        EXPECT_EQ(main().sessionState(), 1);
        // The library is loaded only at start, so the program is taken down before the next
        // variant is tried.
        application.reset();
        pump();
    }
}

TEST_F(IdleMonitorTest, RemovingTheHooksReleasesTheLibraryOnceOrWhole) {
    start("full");
    // A second load on top of the one at start, so there are two to give back.
    ASSERT_TRUE(idle().loadIdleHooks());
    EXPECT_EQ(idle().hookInstallCount(), 2u);

    // A library that refuses gives back one of the two loads and stays.
    controlStandIn<int>(library, "StandInSetRemoveResult", 0);
    EXPECT_FALSE(idle().removeIdleHooks());
    EXPECT_TRUE(idle().idleLibraryLoaded());
    EXPECT_TRUE(libraryLoaded(library));

    controlStandIn<int>(library, "StandInSetRemoveResult", 1);
    // One accepted removal releases all that is left, and the version and idle time fall back as
    // if no library had been loaded.
    EXPECT_TRUE(idle().removeIdleHooks());
    EXPECT_FALSE(idle().idleLibraryLoaded());
    EXPECT_FALSE(libraryLoaded(library));
    EXPECT_EQ(main().requestContext().idleLibraryVersion, "0.0.0.0");
    EXPECT_EQ(idle().idleMilliseconds(), IdleMonitor::kIdleWithoutLibraryMs);
    // With nothing loaded the removal still succeeds, so it can be repeated.
    EXPECT_TRUE(idle().removeIdleHooks());
}

TEST_F(IdleMonitorTest, IdlePastTheThresholdGoesAwayUnlessAPaymentIsOpen) {
    start("full");
    struct Case {
        int threshold;
        const char* followTime;
        std::uint32_t idleMs;
        bool paymentOpen;
        bool away;
        bool following;
    };
    // The limit is strict to the millisecond: with 6, an idle time of 6000 ms stays and 6001 ms
    // goes away. A negative threshold counts by its size but without following, so -300 stays at
    // 300000 ms and goes at 301000 ms. An open payment keeps the session even at 31 s against 30.
    const Case cases[] = {
        {6, "", 6000, false, false, false},          {6, "", 6001, false, true, true},
        {30, "30s", 31000, true, false, false},      {-300, "never", 300000, false, false, false},
        {-300, "never", 301000, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.idleMs << " " << c.paymentOpen);
        logIn();
        // Given a value here, so that an empty skey after the check means it was cleared and not
        // that it was never set.
        main().session().skey = "k1";
        main().setFollowThresholdSeconds(c.threshold);
        main().session().profile.followTime.set(c.followTime);
        main().setPaymentOpen(c.paymentOpen);
        main().setStatusText("before");
        setIdle(c.idleMs);
        main().fireTimer(TIMER_IDLE_CHECK);
        EXPECT_EQ(main().sessionState(), c.away ? -1 : 1);
        EXPECT_EQ(main().session().skey.isEmpty(), c.away);
        EXPECT_EQ(caption().find("following") != std::string::npos, c.following) << caption();
        EXPECT_EQ(main().statusText().held(), c.following);
        // The logout exchange goes nowhere here; it ends before the next case.
        ASSERT_TRUE(settled({&main().loginPanel()->worker()}));
        // A held status text and an open payment would carry over into the next case, so both are
        // undone.
        main().statusText().setHeld(false);
        main().setPaymentOpen(false);
    }
}

} // namespace
