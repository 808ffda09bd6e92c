#include "ServiceFixture.h"

#include "session/LoginPanel.h"

// A machine whose only interface up is loopback, with zupd on it at the home host.
class LoopbackOnlyTest : public ServiceFixture {
protected:
    void beforeStart() override { network.forceLoopbackOnly(); }
};

TEST_F(LoopbackOnlyTest, LoggingInToALocalServiceWorksAndComesBackFromAway) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    EXPECT_EQ(main().networkState(), 1);
    EXPECT_EQ(requests("poll.asp").size(), 1u);

    // Back from away, the local service counts as reachable: a fresh login starts.
    main().startAway(false);
    main().fireTimer(TIMER_IDLE_CHECK);
    EXPECT_EQ(main().windowTitle(), "hello");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(main().sessionState(), 1);
    EXPECT_FALSE(main().session().skey.isEmpty());
    EXPECT_EQ(requests("session.asp").size(), 2u);
}
