/*
 * Checks what the main window does with the tray icon, the new message sound and the title text,
 * using the fixture's recording tray and sound instead of a desktop. Calls on the tray icon turn
 * into adds, modifies and deletes, and the tests count these to see which one was chosen. The
 * status text shows in the window title and falls back to the product name on a timer, which the
 * tests fire by hand instead of waiting.
 */
#include "AppFixture.h"

#include "shell/MenuWindow.h"

TEST_F(AppFixture, TheTrayIconIsAddedOnceThenModifiedAndRemovedOnce) {
    // Showing the window at start added the program icon.
    EXPECT_EQ(tray.adds, 1);
    // The start may already have modified the icon, so only the two changes below are counted.
    const int modifiesAtStart = tray.modifies;
    main().trayIcon().set(155);
    main().trayIcon().set(156);
    EXPECT_EQ(tray.adds, 1);
    EXPECT_EQ(tray.modifies, modifiesAtStart + 2);
    // Resource 0 takes the icon away; the second call finds none and must not delete again.
    main().trayIcon().set(0);
    main().trayIcon().set(0);
    EXPECT_EQ(tray.deletes, 1);
    main().trayIcon().set(150);
    // After a removal the next icon is an add again, not a modify.
    EXPECT_EQ(tray.adds, 2);
}

TEST_F(AppFixture, ARefusedTrayChangeIsAddedAnewNextTime) {
    tray.acceptModify = false;
    main().trayIcon().set(155);
    // After the refusal the icon counts as absent, so the next set adds it: one add at the start
    // and this one make 2.
    EXPECT_FALSE(main().trayIcon().present());
    tray.acceptModify = true;
    main().trayIcon().set(156);
    EXPECT_EQ(tray.adds, 2);
    EXPECT_TRUE(main().trayIcon().present());
    // An icon that does not load removes the one shown.
    main().trayIcon().set(999);
    // A total of 1 also shows that the refused change above deleted nothing.
    EXPECT_EQ(tray.deletes, 1);
    EXPECT_FALSE(main().trayIcon().present());
}

TEST_F(AppFixture, ALeftClickOnTheTrayBringsTheWindowBackWithTheLogin) {
    main().postCommand(CMD_DOCK);
    pump();
    EXPECT_EQ(main().trayIcon().shownResource(), 168); // logged out, no network report yet
    tray.clicked(TrayIcon::Click::Left);
    pump();
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(shownPanel(), 131);
    EXPECT_EQ(main().trayIcon().shownResource(), 150);
}

TEST_F(AppFixture, TheTrayMenuOffersShowAndExit) {
    std::vector<std::string> texts;
    bool topmost = false;
    // The hook is static and refers to locals of this test, so it has to be cleared before they
    // go; it closes the menu itself, as no user will.
    MenuWindow::setOpenedHook([&](MenuWindow& menu) {
        for (const MenuItem& item : menu.items())
            texts.push_back(item.text.str());
        topmost = menu.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        menu.closeMenu();
    });
    tray.clicked(TrayIcon::Click::Right);
    pump();
    MenuWindow::setOpenedHook(nullptr);
    EXPECT_EQ(texts, (std::vector<std::string>{"show", "exit"}));
    EXPECT_TRUE(topmost);
}

TEST_F(AppFixture, TheSoundPlaysOnlyWhenTheAccountHasItOn) {
    main().playNewMessageSound();
    EXPECT_EQ(sound.played, 0);
    main().session().profile.sound = 1;
    main().playNewMessageSound();
    main().playNewMessageSound();
    // Two calls in a row give two sounds; they are not merged.
    EXPECT_EQ(sound.played, 2);
}

TEST_F(AppFixture, StatusTextFallsBackToTheProductName) {
    EXPECT_TRUE(main().setStatusText("connecting..."));
    EXPECT_EQ(main().windowTitle(), "connecting...");
    EXPECT_EQ(main().timerPeriod(TIMER_STATUS_TEXT), 6000);
    main().fireTimer(TIMER_STATUS_TEXT);
    // The fallback title has a leading space, unlike the one setProductNameStatus gives, so the
    // two do not compare equal.
    EXPECT_EQ(main().windowTitle(), " pelmix");
}

TEST_F(AppFixture, TheSameStatusTextDoesNotRestartTheTimer) {
    main().setStatusText("sent");
    // With the timer stopped, setting the same text would show by arming it again.
    main().killTimer(TIMER_STATUS_TEXT);
    EXPECT_TRUE(main().setStatusText("sent"));
    EXPECT_FALSE(main().timerArmed(TIMER_STATUS_TEXT));
    // The product name itself never arms the fallback.
    EXPECT_TRUE(main().setProductNameStatus());
    EXPECT_EQ(main().windowTitle(), "pelmix");
    EXPECT_FALSE(main().timerArmed(TIMER_STATUS_TEXT));
}

TEST_F(AppFixture, AHeldStatusTextRefusesChangesAndTheFallbackWaits) {
    main().setStatusText("following");
    main().statusText().setHeld(true);
    EXPECT_FALSE(main().setStatusText("hello"));
    EXPECT_EQ(main().windowTitle(), "following");
    // Stopped first, so the 6000 below can only come from the expired fallback arming itself anew
    // while the text is held.
    main().killTimer(TIMER_STATUS_TEXT);
    main().statusText().fallbackExpired();
    EXPECT_EQ(main().windowTitle(), "following");
    EXPECT_EQ(main().timerPeriod(TIMER_STATUS_TEXT), 6000);
}

TEST_F(AppFixture, TheIdleLibraryPrefixesTheStatusText) {
    // The sign follows the threshold: -300, which the setup tab's "never" puts in force, gives
    // ">", and 60 gives "<".
    main().statusText().setIdlePrefix(true, -300);
    main().setStatusText("hello");
    EXPECT_EQ(main().windowTitle(), "> hello");
    main().statusText().setIdlePrefix(true, 60);
    // Setting an unchanged text still picks up the new prefix.
    main().setStatusText("hello");
    EXPECT_EQ(main().windowTitle(), "< hello");
}
