/*
 * Exercises the about panel inside the running main window: its diagnostics timer, the tip beside
 * the credits button, the clickable logo and the OK button. The fixture logs in and shows the
 * panel before each test. Input goes in as mouse events and clicks, and results are read from the
 * widgets or from the requests the test server received. Events must be pumped, or the network
 * left to become idle, before a result is checked.
 */
#include "ServiceFixture.h"

#include "branding/AboutPanel.h"
#include "shell/SkinButton.h"
#include "shell/TipWindow.h"

#include <QLabel>
#include <QTest>

namespace {

// Logged in as Ann with the about panel shown, as its menu item shows it.
class AboutTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the test would go on with no logged-in window.
        if (HasFatalFailure())
            return;
        showPanel(AboutPanel::templateId);
        ASSERT_EQ(shownPanel(), AboutPanel::templateId);
    }
    AboutPanel& about() {
        return *static_cast<AboutPanel*>(main().findPanel(AboutPanel::templateId));
    }
    std::string diagnostics() {
        return qobject_cast<QLabel*>(about().control(AboutPanel::diagnosticsId))
            ->text()
            .toStdString();
    }
};

TEST_F(AboutTest, TheDiagnosticsLineIsRebuiltEveryHalfSecondWhileShown) {
    // The period is checked, then the timer is fired by hand, so the test need not wait half a
    // second.
    EXPECT_EQ(about().timerPeriod(AboutPanel::diagnosticsTimer), 500);
    ASSERT_TRUE(about().fireTimer(AboutPanel::diagnosticsTimer));
    // No idle library yet: its version is 0.0.0.0, idle time 30 ms and nothing installed.
    EXPECT_EQ(diagnostics(), "2.2.5.1/d1v0.0.0.0/p10/i300/h0");
    EXPECT_TRUE(about().timerArmed(AboutPanel::diagnosticsTimer)) << "re-armed";

    // The new values appear only once the line is rebuilt: p10 becomes p7 and i300 becomes i60 at
    // the next firing.
    main().setPollInterval(7);
    main().setFollowThresholdSeconds(60);
    ASSERT_TRUE(about().fireTimer(AboutPanel::diagnosticsTimer));
    EXPECT_EQ(diagnostics(), "2.2.5.1/d1v0.0.0.0/p7/i60/h0");

    // Switching to another panel must stop the timer.
    showPanel(115);
    EXPECT_FALSE(about().timerArmed(AboutPanel::diagnosticsTimer));
}

TEST_F(AboutTest, PointingAtCreditsShowsTheTipBesideItAndLeavingHidesIt) {
    QWidget* credits = about().control(AboutPanel::creditsId);
    mouse(credits, QEvent::MouseMove, QPoint(5, 5));
    pump();
    const TipWindow& tip = about().tip();
    ASSERT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.text().toStdString(), "    pelmix\nlinux client\nthe pelmix developers\nQt 6\n"
                                        "The Qt Company and contributors\nlibcurl\nlibsodium");
    const QPoint corner = credits->mapToGlobal(QPoint(0, 0));
    // The tip spans three button widths with the button in the middle. For a button at x = 100 and
    // 50 wide it runs from 50 to 200. QRect::right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(tip.geometry().left(), corner.x() - credits->width());
    EXPECT_EQ(tip.geometry().top(), corner.y());
    EXPECT_EQ(tip.geometry().right() + 1, corner.x() + 2 * credits->width());

    // The button hears the move that takes the pointer off it.
    mouse(credits, QEvent::MouseMove, QPoint(-10, 5));
    pump();
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(AboutTest, ClickingTheLogoPollsAtOnceAsAnOldVersion) {
    // Polls may already have been made since login, so the test counts the increase.
    const size_t before = requests("poll.asp").size();
    // The point is in the panel's coordinates, and the click goes to the panel itself, not to a
    // child control.
    QTest::mouseClick(&about(), Qt::LeftButton, {}, QPoint(80, 45));
    ASSERT_TRUE(waitForIdle());
    const std::vector<std::string> polls = requests("poll.asp");
    ASSERT_EQ(polls.size(), before + 1);
    EXPECT_NE(polls.back().find("av=2.0.0.0"), std::string::npos) << polls.back();

    QTest::mouseClick(&about(), Qt::LeftButton, {}, QPoint(80, 65));
    // Waiting first gives an unwanted poll the time to arrive, so the unchanged count means
    // something.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(requests("poll.asp").size(), before + 1) << "below the logo";
}

TEST_F(AboutTest, OkGoesToComposingOrToThePinPanelForAnAccountNotYetAuthorised) {
    auto ok = [this] {
        qobject_cast<SkinButton*>(about().control(AboutPanel::okId))->click();
        pump();
    };
    ok();
    EXPECT_EQ(shownPanel(), 115);

    // The status changes on the server first; the session learns of it through a poll, and OK
    // chooses its target from the session's copy.
    zupd->admin({"set-status", demo::ann, "0"});
    main().postCommand(CMD_POLL_NOW);
    ASSERT_TRUE(waitFor([this] { return main().session().profile.status == "0"; },
                        "the poll to bring the new status"));
    // The first OK left the about panel, so it has to be shown again.
    showPanel(AboutPanel::templateId);
    ok();
    EXPECT_EQ(shownPanel(), 172);
}

} // namespace
