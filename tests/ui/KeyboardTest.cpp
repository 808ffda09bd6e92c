#include "MenuKeys.h"
#include "PersonInput.h"
#include "ServiceFixture.h"

#include "session/LoginPanel.h"
#include "shell/Control.h"
#include "shell/MenuWindow.h"
#include "shell/SkinList.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Only keys: each goes to whatever has the focus, as a person's does.
class KeyboardTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        if (HasFatalFailure())
            return;
        main().session().profile.canPay.set("-1"); // the packages panel shows only then
        ASSERT_TRUE(waitForIdle());
    }
    void TearDown() override {
        MenuWindow::setOpenedHook(nullptr);
        LoggedInFixture::TearDown();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static int focusedId() { return focused() ? controlId(focused()) : 0; }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus for key 0x" << std::hex << key;
        QTest::keyClick(target, key, modifiers);
        pump();
    }
    Panel* panel(int id) { return main().findPanel(id); }

    // The ids Tab (or Backtab) reaches from the focus until it is back where it started.
    std::vector<int> walk(int panelId, Qt::Key direction) {
        std::vector<int> seen;
        QWidget* start = focused();
        if (!start)
            return seen;
        for (int step = 0; step < 20; ++step) {
            seen.push_back(focusedId());
            EXPECT_TRUE(panel(panelId)->isAncestorOf(focused()))
                << "the focus left panel " << panelId << " for control " << focusedId();
            key(direction);
            if (focused() == start)
                return seen;
        }
        ADD_FAILURE() << "Tab never came back to control " << controlId(start);
        return seen;
    }

    // The text of the highlighted item of the menu that has the focus.
    static std::string highlightedItem() {
        auto* menu = qobject_cast<MenuWindow*>(focused());
        if (!menu || menu->highlighted() < 0)
            return "(no menu item has the focus)";
        return menu->items()[menu->highlighted()].text.str();
    }
    // Tabs on from the control that has the focus to the one with that id.
    void tabTo(int id) {
        for (int step = 0; step < 20 && focusedId() != id; ++step)
            key(Qt::Key_Tab);
        ASSERT_EQ(focusedId(), id) << "Tab never reached control " << id;
    }
    int menusOpened_ = 0;
};

} // namespace

TEST_F(KeyboardTest, TabAndBacktabGoThroughEachPanelInTemplateOrderAndStayInIt) {
    struct Case {
        int panel;
        std::vector<int> tabOrder; // from the control that takes the focus when it shows
        int tab = 0;               // a setup tab is reached through the tab before it
    };
    // A group of radio buttons is one stop: the arrows move inside it. The login comes last,
    // showing it logs out.
    const Case cases[] = {
        {115, {1007, 1032}},                                          // compose
        {142, {1010, 1001, 1012}},                                    // messages
        {129, {1001, 1022}},                                          // contacts
        {130, {1001, 1002, 1003, 1004, 1000}},                        // contact editor
        {181, {1004, 1002, 1003, 1047, 1000, 1048}},                  // setup, zup
        {182, {1001, 1041, 1042, 1043, 1045, 1044, 1000, 1049}, 181}, // setup, personal
        {174, {1035, 1022, 1012}},                                    // packages
        {175, {1001, 1017, 1018, 1005, 1051, 1012, 1037}},            // payment
        {170, {1004, 1001, 1002, 1003, 1006, 1007, 1037, 1038}},      // registration
        {172, {1037, 1027, 1035, 1041}},                              // PIN
        {132, {1017, 1024}},                                          // about
        {141, {1001, 1036}},                                          // delivery status
        {ErrorPanel::templateId, {ErrorPanel::okId, ErrorPanel::textId}},
        {LoginPanel::templateId, {1006, 1034, 1027, 1037, 1004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        if (c.tab != 0) {
            showPanel(c.tab);
            tabTo(1048);
            key(Qt::Key_Right);
        } else {
            showPanel(c.panel);
        }
        ASSERT_EQ(shownPanel(), c.panel);
        // The packages panel enables its choices when the service's packages have come.
        ASSERT_TRUE(waitFor(
            [&] {
                return std::ranges::all_of(c.tabOrder, [&](int id) {
                    QWidget* control = panel(c.panel)->control(id);
                    return control && control->isEnabled() && control->isVisible();
                });
            },
            "every control of the panel to take input"));
        EXPECT_EQ(walk(c.panel, Qt::Key_Tab), c.tabOrder);

        std::vector<int> back(c.tabOrder.rbegin(), c.tabOrder.rend() - 1);
        back.insert(back.begin(), c.tabOrder.front());
        EXPECT_EQ(walk(c.panel, Qt::Key_Backtab), back);
    }
}

TEST_F(KeyboardTest, EnterMovesOnOrActsAsEachPanelSaysAndEscapeLeavesThePanelAlone) {
    struct Case {
        int panel, focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int focusAfter;    // 0: not checked
        int panelAfter;    // the panel shown afterwards
        const char* error; // what the error panel then says, or null
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {130, 1001, Qt::Key_Return, none, 1002, 130, nullptr},
        {130, 1003, Qt::Key_Enter, none, 1004, 130, nullptr},
        {130, 1000, Qt::Key_Return, none, 0, ErrorPanel::templateId, "please enter a contact name"},
        {130, 1001, Qt::Key_Escape, none, 1001, 130, nullptr},
        {170, 1004, Qt::Key_Return, none, 1001, 170, nullptr},
        // The form starts from the account logged in: only the password is missing.
        {170, 1007, Qt::Key_Return, none, 0, ErrorPanel::templateId,
         "please enter a valid password"},
        {170, 1037, Qt::Key_Space, none, 0, ErrorPanel::templateId,
         "please enter a valid password"},
        {170, 1006, Qt::Key_Escape, none, 1006, 170, nullptr},
        {175, 1001, Qt::Key_Return, none, 1017, 175, nullptr},
        {175, 1005, Qt::Key_Return, none, 0, ErrorPanel::templateId, "please enter your name"},
        {175, 1017, Qt::Key_Left, Qt::AltModifier, 0, 174, nullptr}, // the "<" tab
        {174, 1035, Qt::Key_Left, Qt::AltModifier, 0, 115, nullptr},
        {172, 1037, Qt::Key_Return, none, 0, 181, nullptr}, // no code yet: on to the setup
        {181, 1004, Qt::Key_Return, none, 1002, 181, nullptr},
        {181, 1003, Qt::Key_Escape, none, 1003, 181, nullptr},
        {181, 1048, Qt::Key_Right, none, 1001, 182, nullptr}, // the "personal" tab
        {182, 1042, Qt::Key_Return, none, 1043, 182, nullptr},
        {132, 1024, Qt::Key_Return, none, 0, 115, nullptr},
        {132, 1017, Qt::Key_Escape, none, 1017, 132, nullptr},
        {142, 1010, Qt::Key_Escape, none, 1010, 142, nullptr},
        {129, 1022, Qt::Key_Escape, none, 1022, 129, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << ", control " << c.focus
                                        << ", key 0x" << std::hex << c.key);
        showPanel(c.panel);
        ASSERT_EQ(shownPanel(), c.panel);
        tabTo(c.focus);
        key(c.key, c.modifiers);
        EXPECT_EQ(shownPanel(), c.panelAfter);
        if (c.focusAfter != 0) {
            EXPECT_EQ(focusedId(), c.focusAfter);
        }
        if (c.error) {
            EXPECT_NE(shownError().find(c.error), std::string::npos) << shownError();
        }
        ASSERT_TRUE(waitForIdle());
    }
}

TEST_F(KeyboardTest, EnterOnAContactRowOpensItInTheEditor) {
    showPanel(129);
    auto* list = qobject_cast<SkinList*>(panel(129)->control(1001));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->count() > 0; }, "the contacts in the list"));
    ASSERT_EQ(focused(), list);
    key(Qt::Key_Home);
    const QString row = list->currentItem() ? list->currentItem()->text() : QString();
    ASSERT_FALSE(row.isEmpty()) << "Home gave the list no current row";
    key(Qt::Key_Return);
    ASSERT_EQ(shownPanel(), 130);
    EXPECT_TRUE(row.startsWith(QString::fromStdString(textOf(panel(130)->control(1001)))))
        << row.toStdString();
}

TEST_F(KeyboardTest, F10OpensTheStatusMenuWhoseArrowsAndEnterChooseAnItem) {
    showPanel(115);
    std::vector<std::string> highlighted;
    whenMenuOpens(
        [&](MenuWindow&) {
            highlighted.push_back(highlightedItem()); // none until a key moves
            for (Qt::Key moving : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
                key(moving);
                highlighted.push_back(highlightedItem());
            }
            key(Qt::Key_Return);
        },
        menusOpened_);
    key(Frame::statusMenuKey);
    EXPECT_EQ(menusOpened_, 1);
    // Round the end, past the separators.
    EXPECT_EQ(highlighted,
              (std::vector<std::string>{"(no menu item has the focus)", "zoom", "exit", "logout"}));
    ASSERT_TRUE(waitFor([this] { return shownPanel() == LoginPanel::templateId; },
                        "the login panel after choosing logout"));
}

TEST_F(KeyboardTest, TheMenuKeyOpensThePanelMenuOrTheListMenuAndEscapeGivesTheFocusBack) {
    struct Case {
        int panel, focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Qt::Key> inMenu;
        std::string chosen; // the item highlighted when the last key was pressed
        int panelAfter;
    };
    const Case cases[] = {
        // clang-format off
        {115, 1007, Qt::Key_Menu, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "mobiles", 129},
        {115, 1032, Qt::Key_F10, Qt::ShiftModifier, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, "messages", 142},
        {115, 1007, Qt::Key_Menu, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Escape}, "new", 115},
        {129, 1001, Qt::Key_Menu, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Escape}, "select all", 129},
        {129, 1001, Qt::Key_F10, Qt::ShiftModifier, {Qt::Key_Down, Qt::Key_Space}, "select all", 129},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << ", control " << c.focus);
        showPanel(c.panel);
        ASSERT_EQ(shownPanel(), c.panel);
        tabTo(c.focus);
        std::string chosen;
        whenMenuOpens(
            [&](MenuWindow&) {
                for (Qt::Key inMenu : c.inMenu) {
                    chosen = highlightedItem();
                    key(inMenu);
                }
            },
            menusOpened_);
        key(c.key, c.modifiers);
        EXPECT_EQ(menusOpened_, 1);
        EXPECT_EQ(chosen, c.chosen);
        ASSERT_TRUE(waitFor([&] { return shownPanel() == c.panelAfter; }, "the panel chosen"));
        if (c.panelAfter == c.panel) {
            EXPECT_EQ(focusedId(), c.focus);
        }
    }
    // "select all" from the keys selected every contact.
    auto* list = qobject_cast<SkinList*>(panel(129)->control(1001));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedItems().size(), list->count());
}

TEST_F(KeyboardTest, TheFocusedControlLooksDifferentFromTheSameControlUnfocused) {
    struct Case {
        int panel, control;
    };
    // The login comes last: showing it logs out.
    const Case cases[] = {
        {130, 1000},                    // push button
        {129, 1001},                    // list (its current row)
        {182, 1045},                    // check box
        {LoginPanel::templateId, 1034}, // busy button
        {LoginPanel::templateId, 1027}, // link button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << ", control " << c.control);
        showPanel(c.panel);
        ASSERT_EQ(shownPanel(), c.panel);
        QWidget* control = panel(c.panel)->control(c.control);
        ASSERT_NE(control, nullptr);
        tabTo(c.control);
        pump();
        const QImage withFocus = control->grab().toImage();
        key(Qt::Key_Tab);
        ASSERT_NE(focused(), control);
        pump();
        const QImage without = control->grab().toImage();
        EXPECT_NE(withFocus, without) << "nothing shows where the focus is";
    }
}

TEST_F(KeyboardTest, AViewerIsWalkedWithTabAndEnterOnCloseClosesIt) {
    MessageViewer* viewer = openReceivedMessage();
    ASSERT_NE(viewer, nullptr);
    // A viewer shows without taking the focus; the person brings it forward.
    viewer->activateWindow();
    ASSERT_TRUE(waitFor([&] { return viewer->isAncestorOf(focused()); }, "the viewer's focus"));
    const std::vector<int> order = {MessageViewer::closeId,  MessageViewer::textId,
                                    MessageViewer::replyId,  MessageViewer::eraseOnReplyId,
                                    MessageViewer::eraseId,  MessageViewer::fileId,
                                    MessageViewer::forwardId};
    ASSERT_EQ(focusedId(), order.front());
    std::vector<int> seen;
    for (std::size_t step = 0; step <= order.size(); ++step) {
        seen.push_back(focusedId());
        key(Qt::Key_Tab);
    }
    std::vector<int> round = order;
    round.push_back(order.front());
    round.push_back(order[1]);
    seen.push_back(focusedId());
    EXPECT_EQ(seen, round);

    key(Qt::Key_Backtab);
    ASSERT_EQ(focusedId(), MessageViewer::closeId);
    const QPointer<MessageViewer> shown(viewer);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !shown || !shown->isVisible(); }, "the viewer to close"));
}

TEST_F(KeyboardTest, EnterOnAReceivedMessageOpensItsViewer) {
    MessageViewer* first = openReceivedMessage();
    ASSERT_NE(first, nullptr);
    first->close();
    pump();
    ASSERT_TRUE(openViewers().empty());
    main().activateWindow();
    ASSERT_TRUE(waitFor([this] { return main().isActiveWindow(); }, "the main window in front"));

    showPanel(142);
    ASSERT_EQ(focusedId(), 1010);
    key(Qt::Key_Right); // "received"
    tabTo(1001);
    key(Qt::Key_Home);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return !openViewers().empty(); }, "the message's viewer"));
    EXPECT_TRUE(controlText(openViewers().back()->control(MessageViewer::textId)).endsWith("hi"));
}

TEST_F(KeyboardTest, ThePowerPanelsAreReachedAndWalkedWithTheKeys) {
    showPanel(115);
    whenMenuOpens(
        [&](MenuWindow&) {
            key(Qt::Key_Down); // "zoom"
            key(Qt::Key_Return);
        },
        menusOpened_);
    key(Frame::statusMenuKey);
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 118; }, "the power compose panel"));
    // The small window shows without taking the focus; the person brings it forward.
    main().activateWindow();
    ASSERT_TRUE(waitFor([this] { return panel(118)->isAncestorOf(focused()); },
                        "the focus in the power compose panel"));
    EXPECT_EQ(walk(118, Qt::Key_Tab), (std::vector<int>{1007, 1032}));

    whenMenuOpens(
        [&](MenuWindow&) {
            for (Qt::Key moving : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) // "mobiles"
                key(moving);
        },
        menusOpened_);
    key(Qt::Key_Menu);
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 138; }, "the power recipients panel"));
    EXPECT_EQ(walk(138, Qt::Key_Tab), (std::vector<int>{1001, 1022}));
}
