/*
 * Checks what the logged-in program tells assistive technology through Qt's accessibility
 * interfaces: the role, name and state of its controls, and whether they can be reached from their
 * window. The helpers fetch an object's interface, search the tree below the main window, and read
 * the name or the label that a reader would speak. The tests bring up a panel, menu or message
 * viewer through the fixture, press keys on the widget that has the focus, and read the states
 * again afterwards. The key tests therefore depend on the focus being where they expect it, and
 * several assert that before the first key.
 */
#include "MenuKeys.h"
#include "ServiceFixture.h"

#include "session/LoginPanel.h"
#include "shell/Control.h"
#include "shell/MenuWindow.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

namespace {

// What a screen reader finds: the accessible tree from the main window down, read as Orca
// reads it through Qt's bridge.
class AccessibleTreeTest : public LoggedInFixture {
protected:
    // Qt keeps the interface in its own cache and owns it, so callers must not delete it. The
    // result is null when the object has none.
    static QAccessibleInterface* accessible(QObject* object) {
        return QAccessible::queryAccessibleInterface(object);
    }
    // Whether the tree from the main window reaches the object.
    bool inTree(QObject* object) { return reaches(accessible(&main()), object, 0); }
    // Searches depth first and compares the QObject behind each node. The object must not be null:
    // a node without a QObject of its own, as an item inside a widget may be, would then count as
    // a match.
    static bool reaches(QAccessibleInterface* node, QObject* object, int depth) {
        // The main window is depth 0, so nodes up to eight levels below it are still compared. The
        // limit also ends the search if the tree ever led back into itself.
        if (!node || depth > 8)
            return false;
        if (node->object() == object)
            return true;
        for (int i = 0; i < node->childCount(); ++i) {
            if (reaches(node->child(i), object, depth + 1))
                return true;
        }
        return false;
    }
    QWidget* control(int panel, int id) {
        Panel* found = main().findPanel(panel);
        return found ? found->control(id) : nullptr;
    }
    static std::string name(QAccessibleInterface* node) {
        // A missing interface turns into a name that no case expects, so the comparison fails with
        // a readable message instead of a crash.
        return node ? node->text(QAccessible::Name).toStdString() : "(none)";
    }
    // What a reader calls the control: the label that labels it (on Linux a combo box's name is
    // its value), else its name.
    static std::string label(QAccessibleInterface* node) {
        // The first label that has an interface wins. The node itself is used without a check, so
        // callers must have ruled out null.
        for (const auto& [other, relation] : node->relations(QAccessible::Label)) {
            if (other)
                return name(other);
        }
        return name(node);
    }
};

} // namespace

// The panels in the table are not shown one after the other: their controls are looked up and read
// wherever they are, so a panel must offer its names and roles while another one is in front.
TEST_F(AccessibleTreeTest, EachControlOfEachPanelHasTheRoleAndTheNameAPersonSeesBesideIt) {
    using R = QAccessible::Role;
    struct Case {
        int panel, control;
        R role;
        const char* name;
    };
    const Case cases[] = {
        {LoginPanel::templateId, 1004, R::EditableText, "email:"},
        {LoginPanel::templateId, 1006, R::EditableText, "password:"},
        {LoginPanel::templateId, 1034, R::Button, "zup in"},
        {LoginPanel::templateId, 1027, R::Link, "mail my password"},
        {LoginPanel::templateId, 1045, R::StaticText, "2.2.5.1"},
        {115, 1007, R::EditableText, "message"},
        {115, 1032, R::Button, "sms"},
        {142, 1010, R::RadioButton, "sent"},
        {142, 1001, R::List, "messages"},
        {142, 1012, R::Button, "back"},
        {129, 1001, R::List, "mobiles"},
        {129, 1022, R::Button, "back"},
        {130, 1001, R::EditableText, "name:"},
        {130, 1002, R::ComboBox, "country:"},
        {130, 1003, R::EditableText, "mobile:"}, // past the dial code between them
        {130, 1004, R::EditableText, "email:"},
        {130, 1000, R::Button, "save"},
        {141, 1001, R::List, "delivery status"},
        {181, 1048, R::RadioButton, "zup"},
        {181, 1047, R::ComboBox, "follow when away:"},
        {182, 1041, R::EditableText, "password:"},
        {182, 1043, R::EditableText, "new/verify:"},
        {182, 1045, R::CheckBox, "auto login"},
        {174, 1035, R::EditableText, "zup balance:"},
        {175, 1037, R::CheckBox, "credit card"},
        {175, 1018, R::EditableText, "expiry:"},
        {175, 1005, R::EditableText, "3 digit cvv:"},
        {175, 1051, R::Link, "what's this?"},
        {170, 1007, R::EditableText, "verify password:"},
        {170, 1038, R::Button, "cancel"},
        {172, 1037, R::EditableText, "code:"},
        {172, 1027, R::Link, "terms & conditions"},
        {132, 1017, R::Link, "credits"},
        {132, 1024, R::Button, "ok"},
        {ErrorPanel::templateId, ErrorPanel::textId, R::EditableText, "error"},
        {ErrorPanel::templateId, ErrorPanel::okId, R::Button, "ok"},
    };
    // The last cases read the error panel, so an error is put up before the loop.
    main().showError("a fault", "", 0);
    pump();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << ", control " << c.control);
        QWidget* widget = control(c.panel, c.control);
        // A missing widget or interface ends the whole test, not just this case; the trace above
        // tells which case it was.
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* node = accessible(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(label(node), c.name);
        // A widget's interface can be fetched directly even if no parent lists it as a child. A
        // reader that walks down from the window would miss such a control, so this is checked
        // apart from role and name.
        EXPECT_TRUE(inTree(widget)) << "the main window's tree does not reach it";
    }
}

TEST_F(AccessibleTreeTest, StatesFollowWhatThePersonDoesWithTheKeys) {
    showPanel(142);
    QWidget* sent = control(142, 1010);
    QWidget* received = control(142, 1011);
    ASSERT_NE(received, nullptr);
    // The key below goes to whatever has the focus, so the test must start on "sent" for the move
    // to "received" to mean anything.
    ASSERT_EQ(QApplication::focusWidget(), sent);
    EXPECT_TRUE(accessible(sent)->state().focused);
    EXPECT_TRUE(accessible(sent)->state().checked);
    EXPECT_FALSE(accessible(received)->state().checked);

    // The arrows move the choice inside the group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    pump();
    EXPECT_TRUE(accessible(received)->state().focused);
    EXPECT_TRUE(accessible(received)->state().checked);
    EXPECT_FALSE(accessible(sent)->state().checked);
    EXPECT_FALSE(accessible(sent)->state().focused);

    // The balance is read, not typed; the status button opens a menu and takes no focus.
    EXPECT_TRUE(accessible(control(174, 1035))->state().readOnly);
    QAccessibleInterface* status = accessible(main().statusButton());
    EXPECT_EQ(name(status), "status");
    EXPECT_TRUE(status->state().hasPopup);
    EXPECT_FALSE(status->state().focusable);
    // The frame is named by its caption.
    EXPECT_EQ(accessible(&main())->role(), QAccessible::Window);
    // Two empty strings would be equal, so without this the comparison of name and title could
    // pass with no caption at all.
    EXPECT_FALSE(main().windowTitle().isEmpty());
    EXPECT_EQ(name(accessible(&main())), main().windowTitle().toStdString());
}

TEST_F(AccessibleTreeTest, AListHasItsRowsAsItemsThatShowTheSelectionMadeWithTheKeys) {
    showPanel(129);
    auto* list = qobject_cast<SkinList*>(control(129, 1001));
    ASSERT_NE(list, nullptr);
    // Two rows are needed at least: with a single one, the last row would also be row 0, and the
    // selected and unselected checks at the end would contradict each other.
    ASSERT_TRUE(waitFor([&] { return list->count() >= 2; }, "two contacts in the list"));
    ASSERT_EQ(QApplication::focusWidget(), list);
    QAccessibleInterface* node = accessible(list);
    // Rows are matched to children by index from here on, so the counts must agree before any
    // child is fetched.
    ASSERT_EQ(node->childCount(), list->count());
    for (int row = 0; row < list->count(); ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface* item = node->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), list->item(row)->text());
        // Nothing is selected at first, so the selection found further down comes from the keys.
        EXPECT_FALSE(item->state().selected);
    }
    // End moves to the last row and Space selects it.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Space);
    pump();
    const int last = list->count() - 1;
    EXPECT_TRUE(node->child(last)->state().selected);
    EXPECT_TRUE(node->child(last)->state().focused);
    EXPECT_FALSE(node->child(0)->state().selected);
}

TEST_F(AccessibleTreeTest, AnOpenMenuListsItsItemsAndTheHighlightedOneHasTheFocus) {
    showPanel(115);
    std::vector<std::string> items;
    std::vector<std::string> focusedItems;
    int separators = 0;
    int opened = 0;
    // The callback is set before the key that opens the menu, because the items have to be read
    // while the menu is open. It gathers its findings in the variables above, which are compared
    // after the menu has closed.
    whenMenuOpens(
        [&](MenuWindow&) {
            // The open menu is expected to hold the focus itself. If it has no interface, the role
            // check reports it and the loops are skipped, but the keys are still sent, so Escape
            // can close the menu.
            QAccessibleInterface* node = accessible(QApplication::focusWidget());
            EXPECT_EQ(node ? node->role() : QAccessible::NoRole, QAccessible::PopupMenu);
            // Adds the name of every item that claims the focus at this moment, so two items
            // claiming it at once would show up as an extra entry.
            auto readFocus = [&] {
                for (int i = 0; node && i < node->childCount(); ++i) {
                    if (node->child(i)->state().focused)
                        focusedItems.push_back(name(node->child(i)));
                }
            };
            for (int i = 0; node && i < node->childCount(); ++i) {
                QAccessibleInterface* item = node->child(i);
                if (item->role() == QAccessible::Separator)
                    ++separators;
                else
                    items.push_back(name(item));
                // Child and index must agree in both directions, separators counted in.
                EXPECT_EQ(node->indexOfChild(item), i);
            }
            readFocus(); // none until a key moves
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            readFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            readFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        opened);
    QTest::keyClick(QApplication::focusWidget(), Frame::statusMenuKey);
    // The callback refers to local variables of this test, so no hook may stay behind once they
    // are gone.
    MenuWindow::setOpenedHook(nullptr);
    pump();
    EXPECT_EQ(opened, 1);
    // Guards the uses of front, back and items[1] below.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items.front(), "zoom");
    EXPECT_EQ(items.back(), "exit");
    EXPECT_GE(separators, 1);
    // Three readings give 0 + 1 + 1 entries: none before a key, then one after each Down.
    ASSERT_EQ(focusedItems.size(), 2u) << "one item has the focus at a time";
    EXPECT_EQ(focusedItems[0], "zoom");
    // Separators are not in items, so the second Down must land on the second real item even if a
    // separator lies between.
    EXPECT_EQ(focusedItems[1], items[1]);
    EXPECT_EQ(shownPanel(), 115);
}

TEST_F(AccessibleTreeTest, AViewerIsAWindowWhoseControlsAreNamedEvenWithoutACaption) {
    MessageViewer* viewer = openReceivedMessage();
    ASSERT_NE(viewer, nullptr);
    QAccessibleInterface* window = accessible(viewer);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(name(window), viewer->windowTitle().toStdString());
    struct Case {
        int control;
        QAccessible::Role role;
        const char* name;
    };
    const Case cases[] = {
        {MessageViewer::closeId, QAccessible::Button, "close"},
        {MessageViewer::textId, QAccessible::EditableText, "message"},
        {MessageViewer::replyId, QAccessible::Button, "reply"},
        {MessageViewer::eraseOnReplyId, QAccessible::CheckBox, "erase on reply"},
        {MessageViewer::eraseId, QAccessible::Link, "erase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface* node = accessible(viewer->control(c.control));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), c.role);
        EXPECT_EQ(name(node), c.name);
        // The index is -1 for anything but a direct child, so the controls must hang directly
        // under the viewer's window.
        EXPECT_GE(window->indexOfChild(node), 0);
    }
    // The message itself is what the reader reads out of the text.
    QAccessibleTextInterface* text =
        accessible(viewer->control(MessageViewer::textId))->textInterface();
    ASSERT_NE(text, nullptr);
    // Only the end of the text is compared, which leaves open what stands before the message.
    EXPECT_TRUE(text->text(0, text->characterCount()).endsWith(QStringLiteral("hi")));
    EXPECT_TRUE(accessible(viewer->control(MessageViewer::textId))->state().readOnly);
}
