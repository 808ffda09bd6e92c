/*
 * Builds an inbox and a contact list of three entries each, brings a multi-select panel up in the
 * main window, and drives its list with real mouse clicks and key presses. The results are read
 * from outside: the selection model, the button's caption, and pixels grabbed from the list
 * compared with the check mark bitmaps. The fixture turns a panel id into a common item view, so
 * the same steps run over the recipient pickers and the messages panel. Events must be pumped
 * between input and reading, since the tests look at what is drawn after the input is handled.
 */
#include "AppFixture.h"
#include "MessagesView.h"
#include "core/MessageStores.h"
#include "core/XmlNode.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "messaging/RecipientPicker.h"
#include "shell/Controls.h"
#include "shell/SkinList.h"
#include "shell/SkinListView.h"
#include "window/Resources.h"

#include <QtTest/QTest>

namespace {

// The multi-select lists as a person sees and drives them: which rows carry a check mark, and
// what the panel's button says, after mouse and keyboard selection.
class ListSelectionTest : public AppFixture {
protected:
    // Three contacts and three messages give the lists rows 0 to 2, so there is a first, a middle
    // and a last row to tell apart. The messages go straight into the stores, with no service
    // involved.
    void SetUp() override {
        AppFixture::SetUp();
        logIn("1");
        main().session().profile.dialCode.set("+27");
        String contacts("<Response rc=\"0\">"
                        "<Contact ctGUID=\"c1\" displayName=\"cleo\" msisdn=\"27821110003\"/>"
                        "<Contact ctGUID=\"a1\" displayName=\"ann\" msisdn=\"27821110001\"/>"
                        "<Contact ctGUID=\"b1\" displayName=\"Ben\" msisdn=\"4477001234\"/>"
                        "</Response>");
        ASSERT_TRUE(main().contactsRoot().parse(contacts));
        XmlNode inbox;
        String messages("<Response rc=\"0\">"
                        "<Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" msgID=\"1\" "
                        "readInd=\"-1\">one</Message>"
                        "<Message msisdn=\"27821110003\" mdt=\"2002-03-04 14:06:33\" msgID=\"2\" "
                        "readInd=\"-1\">two</Message>"
                        "<Message msisdn=\"27821110004\" mdt=\"2002-03-04 14:07:33\" msgID=\"3\" "
                        "readInd=\"-1\">three</Message>"
                        "</Response>");
        ASSERT_TRUE(inbox.parse(messages));
        main().messageWindows().messageStores().mergeInbox(inbox, nullptr);
    }

    // The picker holds its rows as items, the messages panel over a model: both are read as
    // item views.
    struct Shown {
        // Plain pointers that own nothing. The list is null when the panel is of neither kind, so
        // tests assert on it before using the rest.
        Panel* panel;
        QAbstractItemView* list;
        int buttonId;
    };
    // Posts the mode that goes with the panel, power for 138 and large for the others, and pumps
    // so that the mode is handled before the panel is asked for.
    Shown show(int panelId) {
        main().post(panelId == 138 ? MSG_MODE_POWER : MSG_MODE_LARGE, 0, 0);
        pump();
        showPanel(panelId);
        Panel* panel = main().findPanel(panelId);
        if (auto* messages = qobject_cast<MessagesPanel*>(panel)) {
            showMessagesView(*messages, false);
            return {panel, messages->list(), MessagesPanel::buttonId};
        }
        auto* picker = dynamic_cast<RecipientPicker*>(panel);
        return {panel, picker ? picker->list() : nullptr, RecipientPicker::buttonId};
    }
    static int rowCount(const QAbstractItemView* list) { return list->model()->rowCount(); }
    // In viewport coordinates, which is why clicks and grabs go to the viewport and not to the
    // list itself.
    static QRect rowRect(const QAbstractItemView* list, int row) {
        return list->visualRect(list->model()->index(row, 0));
    }
    static bool isSelected(const QAbstractItemView* list, int row) {
        return list->selectionModel()->isSelected(list->model()->index(row, 0));
    }
    // The 13 x 12 mark drawn at the left of a row, as the list shows it now.
    static QImage markOf(QAbstractItemView* list, int row) {
        // The grab has the same origin as rowRect: a row whose top is at 20 has its mark cut from
        // x 6 to 18 and y 23 to 34. The row must be scrolled into view for that.
        const QImage shot = list->viewport()->grab().toImage();
        const QRect rect = rowRect(list, row);
        return shot.copy(6, rect.top() + 3, 13, 12).convertToFormat(QImage::Format_RGB32);
    }
    // Converted to the same format as markOf's result, because images of different formats never
    // compare equal.
    static QImage bitmap(int id) {
        return loadBitmapResource(id).convertToFormat(QImage::Format_RGB32);
    }
    static QString caption(const Shown& shown) {
        return controlText(shown.panel->control(shown.buttonId));
    }
};

} // namespace

TEST_F(ListSelectionTest, SelectedRowsAreCheckedAndTheOthersNot) {
    for (int panelId : {129, 138}) {
        SCOPED_TRACE(panelId);
        const Shown shown = show(panelId);
        ASSERT_NE(shown.list, nullptr);
        ASSERT_EQ(rowCount(shown.list), 3);
        click(shown.list->viewport(), rowRect(shown.list, 1).center());
        pump();
        // The first two rows: the power picker has room for no more.
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(markOf(shown.list, row),
                      bitmap(row == 1 ? SkinList::checkedBitmap : SkinList::uncheckedBitmap));
        }
        // Guards the comparisons above: were the two bitmaps alike, they would pass without
        // showing any selection.
        EXPECT_NE(markOf(shown.list, 0), markOf(shown.list, 1));
    }
}

// Space toggles the current row and leaves the others as they are, so the selection goes from {0}
// to {0, 2}, then {2}, then empty.
TEST_F(ListSelectionTest, KeyboardSelectionReachesMarksAndCaptions) {
    struct Case {
        int panelId;
        QString whenSelected; // the button's caption with rows selected
    } cases[] = {
        {129, "sms"},
        {138, "sms"},
        {MessagesPanel::templateId, "erase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelId);
        const Shown shown = show(c.panelId);
        ASSERT_NE(shown.list, nullptr);
        QAbstractItemView* list = shown.list;
        list->setFocus();
        EXPECT_EQ(caption(shown), "back");

        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Space);
        pump();
        EXPECT_TRUE(isSelected(list, 0));
        EXPECT_EQ(caption(shown), c.whenSelected);
        EXPECT_EQ(markOf(list, 0), bitmap(SkinList::checkedBitmap));

        // Up moves the current row to 1 without selecting it; row 2 stays selected and checked.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Up);
        pump();
        EXPECT_TRUE(isSelected(list, 2));
        EXPECT_FALSE(isSelected(list, 1));
        EXPECT_EQ(caption(shown), c.whenSelected);
        EXPECT_EQ(markOf(list, 2), bitmap(SkinList::checkedBitmap));

        // Toggling the same two rows again empties the selection, which must bring the caption
        // back to the one seen before any key.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Space);
        pump();
        EXPECT_FALSE(list->selectionModel()->hasSelection());
        EXPECT_EQ(caption(shown), "back");
        EXPECT_NE(markOf(list, 0), bitmap(SkinList::checkedBitmap));
    }
}
