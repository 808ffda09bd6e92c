/*
 * Checks how a session ends: by the status menu, by exit, or by showing the login panel while an
 * answer is pending. The fixture has already logged Ann in, so session.asp starts with one request
 * and a logout makes it two. The window forgets the session at once, while the logout request
 * still runs in the login panel's worker; local state is therefore checked first and the service's
 * requests afterwards.
 */
#include "ServiceFixture.h"

#include "session/LoginPanel.h"
#include "session/SettingsStore.h"

#include <QApplication>
#include <QLineEdit>

#include <chrono>
#include <thread>

using LogoutTest = LoggedInFixture;

TEST_F(LogoutTest, TheMenuEndsTheSessionButNotItsLogoutExchange) {
    // Saved now, because the logout clears the key from the session.
    const std::string oldSkey = main().session().skey.str();
    // A poll that is still running when the user logs out is cancelled.
    zupd->admin({"fault", "poll.asp", "delay", "--ms", "1000"});
    ASSERT_TRUE(main().poll(false, false));
    main().setComposeText("half written");
    main().recipients().appendNumber("27821110002");

    chooseStatusMenu("logout");
    EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    EXPECT_EQ(main().sessionState(), 0);
    // The delayed answer cannot have arrived yet, so an idle worker means that the poll was
    // cancelled.
    EXPECT_FALSE(main().worker(MainWindow::PollWorker).busy());
    EXPECT_EQ(loginPanel().worker().kind(), LoginPanel::kLogoutKind);
    EXPECT_TRUE(main().session().skey.isEmpty());
    // The address outlives the session, so that just the password is left to type; the name and
    // the password are wiped.
    EXPECT_TRUE(main().session().profile.cn == demo::ann);
    EXPECT_TRUE(main().session().profile.givenName.isEmpty());
    EXPECT_TRUE(main().session().profile.password.isEmpty());
    EXPECT_TRUE(main().composeText().isEmpty());
    EXPECT_TRUE(main().recipients().isEmpty());
    EXPECT_FALSE(main().timerArmed(TIMER_SUBSCRIPTION));
    EXPECT_EQ(QApplication::focusWidget(), passwordEdit());
    EXPECT_TRUE(passwordEdit()->text().isEmpty());
    EXPECT_EQ(main().settings().lastMode().value_or("").str(), "large");

    ASSERT_TRUE(waitForIdle());
    const std::vector<std::string> exchanges = requests("session.asp");
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_NE(exchanges[1].find("logout"), std::string::npos) << exchanges[1];
    EXPECT_NE(exchanges[1].find("cn=ann@zup.test"), std::string::npos) << exchanges[1];
    // The old key was the one logged out: the service no longer knows it.
    Reply poll = zupd->get("/app/poll.asp?" + sessionOf(demo::ann, oldSkey) + "&av=2.2.5.1");
    EXPECT_EQ(poll.rc(), "212");
}

TEST_F(LogoutTest, AfterALogoutInPowerModeTheNextLoginShowsTheSmallCompose) {
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    ASSERT_EQ(main().displayMode(), 2);
    chooseStatusMenu("logout");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(main().settings().lastMode().value_or("").str(), "power");

    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    // The stored "power" decides this: after a login in large mode the compose panel is 115.
    EXPECT_EQ(shownPanel(), 118);
    // One poll belongs to the fixture's login, the other to this second one.
    EXPECT_EQ(requests("poll.asp").size(), 2u);
}

TEST_F(LogoutTest, ExitLogsOut) {
    main().postCommand(CMD_EXIT);
    pump();
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_TRUE(main().session().skey.isEmpty());
    EXPECT_EQ(loginPanel().worker().kind(), LoginPanel::kLogoutKind);
    // The program ends at once; its logout still reaches the service.
    application.reset();
    // Read without waiting, so the logout must have been delivered by the time the application is
    // destroyed.
    const std::vector<std::string> exchanges = requests("session.asp");
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_NE(exchanges[1].find("logout"), std::string::npos) << exchanges[1];
}

TEST_F(LogoutTest, AnAnswerOnItsWayWhenTheSessionEndsIsDropped) {
    // A message for Ann waits at the service; her contacts are loaded.
    const std::string benKey = zupd->login(demo::ben, demo::benPassword);
    ASSERT_EQ(zupd->post("/app/dsms.asp", sessionOf(demo::ben, benKey) +
                                              "&msg=for%20ann&sci=7&toNRs=" + demo::annNumber)
                  .rc(),
              "0");
    // Without contacts loaded here, the check for an empty list at the end would prove nothing.
    ASSERT_FALSE(main().contactsRoot().children().isEmpty());

    // The poll's answer is read and its completion queued, but not handled yet, when the user
    // logs out.
    RequestWorker& poller = main().worker(MainWindow::PollWorker);
    ASSERT_TRUE(main().poll(false, false));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sleeps instead of calling waitFor, which runs the event loop and would handle the completion
    // too early.
    while (poller.busy() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(poller.busy());
    // Sent, not posted: a posted message would queue up behind the poll's completion, which would
    // then still find the session open.
    main().send(MSG_SHOW_PANEL, LoginPanel::templateId, 0);
    ASSERT_TRUE(waitForIdle());

    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_TRUE(main().session().profile.status.isEmpty());
    EXPECT_TRUE(main().session().profile.credits.isEmpty());
    EXPECT_TRUE(main().inbox().children().isEmpty());
    EXPECT_TRUE(main().contactsRoot().children().isEmpty());
    EXPECT_EQ(shownPanel(), LoginPanel::templateId);
}
