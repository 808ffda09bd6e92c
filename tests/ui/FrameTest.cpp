/*
 * Drives the main window with posted messages, commands and made-up mouse events, and checks the
 * status menu, docking, the place on a screen of fixed size, and the panel and container of each
 * display mode. Posted messages and commands are only queued, so a test pumps the event loop
 * before it looks at the result. Expected positions are worked out from the fixture's screen size.
 */
#include "AppFixture.h"

#include "shell/MenuWindow.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"

#include <QImage>

namespace {

// Opens the status menu as the pointer reaching the status button does; the item texts.
std::vector<std::string> statusMenuTexts(MainWindow& main) {
    std::vector<std::string> texts;
    // The hook gets the menu as it opens, copies the texts and closes it at once, so no menu stays
    // open behind the test.
    MenuWindow::setOpenedHook([&texts](MenuWindow& menu) {
        for (const MenuItem& item : menu.items())
            texts.push_back(item.text.str());
        menu.closeMenu();
    });
    main.post(MSG_CTRL_ENTER, 1000, 1);
    pump();
    // The hook holds a reference to texts, so it must be gone before this function returns, or the
    // next menu would write into a dead vector.
    MenuWindow::setOpenedHook(nullptr);
    return texts;
}

// Drags the window by its caption until the pointer is 5 pixels above the screen's bottom.
void dragCaptionToTheBottom(MainWindow& main, const FixedScreen& screen) {
    const QPoint grip(40, 10);
    mouse(&main, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // The mouse helper takes positions relative to the window, so the screen point is converted.
    // Its column is the grip's own 40, which makes the drag go straight down.
    const QPoint target = main.mapFromGlobal(QPoint(main.x() + 40, screen.screenHeight - 5));
    mouse(&main, QEvent::MouseMove, target, Qt::LeftButton);
    mouse(&main, QEvent::MouseButtonRelease, target, Qt::LeftButton);
    pump();
}

using Texts = std::vector<std::string>;

} // namespace

// Each step builds on the one before: logging in turns login into logout, status 1 adds zoom, and
// an open payment takes zoom away again.
TEST_F(AppFixture, StatusMenuOffersWhatTheStateAllows) {
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(statusMenuTexts(main()), (Texts{"dock", "", "-", "", "login", "exit"}));

    logIn("0");
    EXPECT_EQ(statusMenuTexts(main()), (Texts{"dock", "", "-", "", "logout", "exit"}));

    main().session().profile.status.set("1");
    EXPECT_EQ(statusMenuTexts(main()), (Texts{"zoom", "dock", "", "-", "", "logout", "exit"}));

    main().setPaymentOpen(true);
    EXPECT_EQ(statusMenuTexts(main()), (Texts{"dock", "", "-", "", "logout", "exit"}));
}

TEST_F(AppFixture, ZoomSwitchesToTheOtherMode) {
    logIn();
    MenuItems items = main().statusMenuItems();
    // The first item is zoom, and it carries the message for the mode it would switch to, so the
    // same place holds the other message after the switch.
    EXPECT_EQ(items[0].message, MSG_MODE_POWER);
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    items = main().statusMenuItems();
    EXPECT_EQ(items[0].message, MSG_MODE_LARGE);
}

TEST_F(AppFixture, KeepOnScreenPullsEdgesBackAndDocksOffTheBottom) {
    main().move(-30, -40);
    main().keepOnScreen();
    EXPECT_EQ(main().pos(), QPoint(1, 1));

    main().move(screen.screenWidth - 100, 100);
    main().keepOnScreen();
    // The sum is one past the window's last column. On a screen 800 wide it must be 799, which
    // leaves one column free, as at the top left.
    EXPECT_EQ(main().x() + main().width(), screen.screenWidth - 1);
    // Pumping before the check gives a dock queued by mistake the chance to show.
    pump();
    EXPECT_TRUE(main().isVisible());

    // The bottom edge is the exception: a window hanging over it is docked instead of pulled back.
    main().move(100, screen.screenHeight - 50);
    main().keepOnScreen();
    pump();
    EXPECT_FALSE(main().isVisible());
    EXPECT_EQ(shownPanel(), 0);
}

TEST_F(AppFixture, DraggingTheCaptionOffTheBottomDocks) {
    dragCaptionToTheBottom(main(), screen);
    EXPECT_FALSE(main().isVisible());
}

// Docking hides the window, and without a tray there is no icon to bring it back. So the menu
// leaves out dock, a drag to the bottom keeps the window on screen, and a posted dock command
// changes nothing.
TEST_F(AppFixture, WithoutATrayTheWindowNeverHides) {
    tray.hasTray = false;
    EXPECT_EQ(statusMenuTexts(main()), (Texts{"", "-", "", "login", "exit"}));

    dragCaptionToTheBottom(main(), screen);
    EXPECT_TRUE(main().isVisible());
    // bottom() is the last row inside the frame, so on a screen 600 high it may be 599 at most.
    EXPECT_LE(main().frameGeometry().bottom(), screen.screenHeight - 1);
    EXPECT_EQ(shownPanel(), 131);

    main().postCommand(CMD_DOCK);
    pump();
    EXPECT_TRUE(main().isVisible());
}

TEST_F(AppFixture, ShowMovesTheWindowUpTo94PercentAndShowsTheLogin) {
    main().postCommand(CMD_DOCK);
    pump();
    ASSERT_FALSE(main().isVisible());
    // 96 percent is past the 95 percent limit, so showing must move the window up: on a screen
    // 1000 high its bottom edge goes from 960 to 940. Multiplying first matters, since 96 / 100 is
    // 0 in whole numbers.
    const int bottom = screen.screenHeight * 96 / 100;
    main().move(100, bottom - main().height());
    main().postCommand(CMD_SHOW);
    pump();
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().y() + main().height(), screen.screenHeight * 94 / 100);
    EXPECT_EQ(shownPanel(), 131);
    EXPECT_EQ(main().trayIcon().shownResource(), 150);
}

TEST_F(AppFixture, ShowKeepsAWindowAbove95Percent) {
    main().move(100, screen.screenHeight * 90 / 100 - main().height());
    const QPoint before = main().pos();
    main().postCommand(CMD_SHOW);
    pump();
    EXPECT_EQ(main().pos(), before);
}

TEST_F(AppFixture, ModeSwitchesMapThePanelShown) {
    logIn();
    showPanel(129);
    ASSERT_EQ(main().displayMode(), 1);
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    EXPECT_EQ(main().displayMode(), 2);
    EXPECT_EQ(shownPanel(), 138);
    // Each mode has a container of its own, found under the mode's number.
    EXPECT_TRUE(main().container(2)->isVisible());
    EXPECT_FALSE(main().container(1)->isVisible());
    EXPECT_TRUE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(main().width(), main().container(2)->width() + 8);

    main().post(MSG_MODE_LARGE, 0, 0);
    pump();
    EXPECT_EQ(main().displayMode(), 1);
    EXPECT_EQ(shownPanel(), 129);
    EXPECT_FALSE(main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The way back is not the reverse of the way there: 129 returns to itself, but 132 becomes 118
    // and then 115.
    showPanel(132);
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    EXPECT_EQ(shownPanel(), 118);
    main().post(MSG_MODE_LARGE, 0, 0);
    pump();
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(AppFixture, CaptionDoubleClickSwitchesModesOnlyWhileLoggedIn) {
    // The same double click is sent twice with only the login between, so the session alone makes
    // the difference.
    mouse(&main(), QEvent::MouseButtonDblClick, QPoint(30, 8), Qt::LeftButton);
    pump();
    EXPECT_EQ(main().displayMode(), 1);
    logIn();
    mouse(&main(), QEvent::MouseButtonDblClick, QPoint(30, 8), Qt::LeftButton);
    pump();
    EXPECT_EQ(main().displayMode(), 2);
}

TEST_F(AppFixture, PowerLayoutFollowsTheComposeSize) {
    logIn();
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    main().post(MSG_LAYOUT, 0, 0);
    pump();
    // The sizes nest: the panel is 120 by 100, the container adds 4 rows, and the window adds 8
    // columns and 22 + 8 rows, which gives 128 by 134.
    EXPECT_EQ(main().container(2)->size(), QSize(120, 104));
    EXPECT_EQ(main().findPanel(118)->size(), QSize(120, 100));
    EXPECT_EQ(main().size(), QSize(128, 22 + 104 + 8));
    // The mode switch changes the stay-on-top flag, and Qt hides a window when its flags are set,
    // so it must have been shown again.
    EXPECT_TRUE(main().isVisible());
}

TEST_F(AppFixture, StripClickPicksTheSkinColourButNeverNearBlack) {
    PanelContainer* strip = main().container(1);
    const Colour before = skin::skinColour();
    // The outline between swatches is black.
    click(strip, QPoint(strip->swatchLeft(1), 4));
    EXPECT_EQ(skin::skinColour(), before);
    click(strip, QPoint((strip->swatchLeft(2) + strip->swatchLeft(3)) / 2, 4));
    EXPECT_EQ(skin::skinColour(), skin::skinChoiceColour(2));
    EXPECT_EQ(skin::skinColourIndex(skin::skinColour()), 2);
    // The skin outlives this test. The checks above are EXPECTs, which let the test run on after a
    // failure, so the reset is still reached.
    skin::reset();
}

TEST_F(AppFixture, ContainerClickBelowTheStripShowsComposeWhileLoggedIn) {
    PanelContainer* container = main().container(1);
    showPanel(0);
    click(container, QPoint(100, 60));
    pump();
    EXPECT_EQ(shownPanel(), 0);
    logIn();
    showPanel(0);
    click(container, QPoint(100, 60));
    pump();
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(AppFixture, PointingAtTheStatusButtonAgainReopensTheMenu) {
    int opened = 0;
    MenuWindow::setOpenedHook([&](MenuWindow& menu) {
        ++opened;
        menu.closeMenu();
    });
    SkinButton* button = main().statusButton();
    mouse(button, QEvent::MouseMove, QPoint(9, 9));
    pump();
    // The same point again with no leave event between, so a menu that has closed must leave the
    // button ready to open another.
    mouse(button, QEvent::MouseMove, QPoint(9, 9));
    pump();
    MenuWindow::setOpenedHook(nullptr);
    EXPECT_EQ(opened, 2);
}
