/*
 * Opens a menu over a recording owner window and checks its layout, its highlighting and the
 * messages the owner receives. A test hands run() a function that acts on the open menu; run()
 * then closes the menu and pumps the event queue, so posted choices have reached the owner when
 * the checks after run() read them. Whether the menu closed by itself must therefore be read
 * inside that function.
 */
#include "Doubles.h"

#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "window/Canvas.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr unsigned chosenMessage = 0x8100;

// A menu run against a recording owner; the test acts inside the open menu.
class MenuTest : public testing::Test {
protected:
    void SetUp() override { owner.resize(200, 200); }
    // The hook is static and refers to locals of run(), so left in place it would be called with
    // dead references by a menu opened later.
    void TearDown() override { MenuWindow::setOpenedHook(nullptr); }

    // act gets the open menu, and the close after it comes even where act has already closed the
    // menu by a choice. The items are passed by reference, and at is the point asked for, which
    // showMenu may shift to keep the menu on the screen.
    void run(MenuItems& items, std::function<void(MenuWindow&)> act, QPoint at = {100, 100}) {
        // Only the first menu is driven here; sub-menus are driven from inside it.
        bool first = true;
        MenuWindow::setOpenedHook([&](MenuWindow& menu) {
            if (!first)
                return;
            first = false;
            act(menu);
            menu.closeMenu();
        });
        showMenu(&owner, items, at.x(), at.y(), false);
        pump();
    }
    // Points at an item and lets the highlight timer run.
    static void pointAt(MenuWindow& menu, int index) {
        mouse(&menu, QEvent::MouseMove, menu.items()[index].rect.center());
        // Fired by hand, so the test does not wait for real time to pass.
        menu.fireTimer(MenuWindow::highlightTimer);
    }
    // Opening and refreshing the menu send MSG_REFRESH_LABELS too, which would disturb the exact
    // lists the tests compare.
    std::vector<RecordingWindow::Message> messagesOtherThanRefresh() const {
        std::vector<RecordingWindow::Message> result;
        for (const auto& message : owner.messages) {
            if (std::get<0>(message) != MSG_REFRESH_LABELS)
                result.push_back(message);
        }
        return result;
    }

    RecordingWindow owner;
    // The tests address these by index: 0 and 4 can be chosen, 1 and 3 are gaps, 2 is the rule.
    MenuItems items = {MenuItem::post("first", chosenMessage, 11), MenuItem::gap(),
                       MenuItem::rule(), MenuItem::gap(),
                       MenuItem::post("second", chosenMessage, 22)};
};

} // namespace

TEST_F(MenuTest, ItemsAreMeasuredAndStackedFromTheTop) {
    run(items, [](MenuWindow& menu) {
        const MenuItems& measured = menu.items();
        EXPECT_EQ(measured[0].rect.top(), 5);
        EXPECT_EQ(measured[0].rect.left(), 4);
        EXPECT_EQ(measured[1].rect.height(), 2);
        EXPECT_EQ(measured[2].rect.top(), measured[1].rect.bottom() + 1);
        // QRect::right() is the last pixel inside, so + 1 gives the outer edge, and 4 pixels of
        // border remain beside it.
        EXPECT_EQ(menu.width() - 4, measured[0].rect.right() + 1);
        int total = 0;
        for (const MenuItem& item : measured)
            total += item.rect.height();
        // Five pixels above the first item and five below the last make the 10.
        EXPECT_EQ(menu.height(), total + 10);
        // The y asked for is the middle of the menu, not its top: a menu 60 pixels high opened at
        // 100 would begin at 70.
        EXPECT_EQ(menu.y() + menu.height() / 2, 100);
    });
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(std::get<0>(owner.messages[0]), MSG_REFRESH_LABELS);
}

TEST_F(MenuTest, AMenuOpenedNearAnEdgeIsSeenWhole) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint at :
         {QPoint(screen.right() - 30, 100), QPoint(100, screen.bottom() - 5),
          QPoint(screen.left() - 20, screen.top() + 2), QPoint(screen.right(), screen.bottom())}) {
        QRect shown;
        run(
            items, [&shown](MenuWindow& menu) { shown = menu.frameGeometry(); }, at);
        EXPECT_TRUE(screen.contains(shown)) << at.x() << "," << at.y();
    }
    // Away from the edges the menu stays where it was asked for.
    QRect shown;
    run(items, [&shown](MenuWindow& menu) { shown = menu.geometry(); });
    // Only the left edge is compared, because the menu is centred on the y asked for.
    EXPECT_EQ(shown.left(), 100);
}

TEST_F(MenuTest, TheRuleIsNeitherHighlightedNorClosesTheMenu) {
    run(items, [](MenuWindow& menu) {
        pointAt(menu, 2);
        EXPECT_EQ(menu.highlighted(), -1);
        click(&menu, menu.items()[2].rect.center());
        // Read before run() closes the menu, so it shows that the click on the rule left it open.
        EXPECT_TRUE(menu.isOpen());
    });
    EXPECT_TRUE(messagesOtherThanRefresh().empty());
}

TEST_F(MenuTest, AGapClosesTheMenuAndPostsNothing) {
    bool stillOpen = true;
    run(items, [&](MenuWindow& menu) {
        click(&menu, menu.items()[1].rect.center());
        stillOpen = menu.isOpen();
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(messagesOtherThanRefresh().empty());
}

TEST_F(MenuTest, ChoosingAnItemPostsItsMessageAfterTheMenuClosed) {
    run(items, [](MenuWindow& menu) { click(&menu, menu.items()[4].rect.center()); });
    const auto received = messagesOtherThanRefresh();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], RecordingWindow::Message(chosenMessage, 22, 0));
}

TEST_F(MenuTest, TheOldItemLeavesBeforeTheNewOneEnters) {
    run(items, [](MenuWindow& menu) {
        pointAt(menu, 0);
        pointAt(menu, 4);
        EXPECT_EQ(menu.highlighted(), 4);
    });
    // The list ends with the enter for 22: the closeMenu() in run() adds no leave for the item
    // still highlighted.
    const std::vector<RecordingWindow::Message> expected = {
        {MSG_CTRL_ENTER, 11, 0}, {MSG_CTRL_LEAVE, 11, 0}, {MSG_CTRL_ENTER, 22, 0}};
    EXPECT_EQ(messagesOtherThanRefresh(), expected);
}

TEST_F(MenuTest, LeavingTheMenuClosesIt) {
    bool stillOpen = true;
    run(items, [&](MenuWindow& menu) {
        pointAt(menu, 0);
        // Five pixels beyond the right edge counts as having left the menu.
        mouse(&menu, QEvent::MouseMove, QPoint(menu.width() + 5, 5));
        stillOpen = menu.isOpen();
    });
    EXPECT_FALSE(stillOpen);
    const auto received = messagesOtherThanRefresh();
    ASSERT_EQ(received.size(), 2u);
    // Entry 0 is the enter from pointAt; the leave shows that the highlighted item is let go
    // before the menu is gone.
    EXPECT_EQ(received[1], RecordingWindow::Message(MSG_CTRL_LEAVE, 11, 0));
}

TEST_F(MenuTest, ASubMenuOpensAndItsChoiceClosesBothMenus) {
    MenuItem parent = MenuItem::post("more", chosenMessage, 0);
    parent.subMenu = {MenuItem::post("inner", chosenMessage, 33)};
    MenuItems withSub = {parent};
    bool childClosed = false;
    run(withSub, [&](MenuWindow& menu) {
        EXPECT_GT(menu.items()[0].rect.width(),
                  textWidth(QFont(), "more")); // with room for the arrow
        click(&menu, menu.items()[0].rect.center());
        MenuWindow* child = menu.childMenu();
        // A failing ASSERT leaves only this lambda; childClosed then stays false and the check
        // after run() fails too.
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(child->isOpen());
        click(child, child->items()[0].rect.center());
        // Taken here, before run() closes the outer menu, so both must have been closed by the
        // choice.
        childClosed = !child->isOpen() && !menu.isOpen();
    });
    EXPECT_TRUE(childClosed);
    const auto received = messagesOtherThanRefresh();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], RecordingWindow::Message(chosenMessage, 33, 0));
}

TEST_F(MenuTest, RefreshRedrawsChangedLabels) {
    run(items, [](MenuWindow& menu) {
        menu.items()[0].changed = true;
        menu.fireTimer(MenuWindow::refreshTimer);
        // grab() renders the widget, and it is this drawing that clears the changed flag.
        menu.grab();
        EXPECT_FALSE(menu.items()[0].changed);
    });
    int refreshes = 0;
    for (const auto& message : owner.messages)
        refreshes += std::get<0>(message) == MSG_REFRESH_LABELS;
    // One request for labels comes from opening the menu, the other from the refresh timer fired
    // above.
    EXPECT_EQ(refreshes, 2);
}
