/*
 * Checks the recipient picker through a live main window: which rows it shows, what its button
 * says and what pressing it hands on. SetUp logs in, parses three contacts into the contacts tree
 * and shows panel 138, so a test starts with nothing chosen. The tests click rows by their text,
 * drive the one button, and read the outcome from the main window's recipients, outbox and shown
 * panel. Clicks are followed by a pump, so that queued work is done before anything is read.
 */
#include "AppFixture.h"
#include "core/XmlNode.h"
#include "messaging/RecipientPicker.h"
#include "shell/Controls.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"

#include <QtTest/QTest>

namespace {

class PickerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        logIn("1");
        // The rows depend on this code: with +27 the number 27821110003 is shown as 0821110003,
        // while 4477001234 lies outside it and becomes +4477001234.
        main().session().profile.dialCode.set("+27");
        // Given out of order and in mixed case, so that the expected rows ann, Ben, cleo show a
        // sort that ignores case; a case-sensitive one would put Ben first.
        String answer("<Response rc=\"0\">"
                      "<Contact ctGUID=\"c1\" displayName=\"cleo\" msisdn=\"27821110003\"/>"
                      "<Contact ctGUID=\"a1\" displayName=\"ann\" msisdn=\"27821110001\"/>"
                      "<Contact ctGUID=\"b1\" displayName=\"Ben\" msisdn=\"4477001234\"/>"
                      "</Response>");
        ASSERT_TRUE(main().contactsRoot().parse(answer));
        main().post(MSG_MODE_POWER, 0, 0);
        pump();
        showPanel(138);
        picker = dynamic_cast<RecipientPicker*>(main().findPanel(138));
        ASSERT_NE(picker, nullptr);
    }
    SkinList* list() { return picker->list(); }
    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << list()->item(row)->text();
        return texts;
    }
    // The text must match the whole row, tab and number included. visualItemRect() is in viewport
    // coordinates, so the click goes to the viewport and not to the list.
    void clickRow(const QString& text) {
        QListWidgetItem* item = list()->findItems(text, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << text.toStdString();
        click(list()->viewport(), list()->visualItemRect(item).center());
        pump();
    }
    QString buttonCaption() { return controlText(picker->control(RecipientPicker::buttonId)); }

    RecipientPicker* picker = nullptr;
};

TEST_F(PickerTest, RowsCaptionsAndTheSelectedOnlyPreview) {
    EXPECT_EQ(rows(), (QStringList{"ann\t0821110001", "Ben\t+4477001234", "cleo\t0821110003"}));
    EXPECT_EQ(buttonCaption(), "back");
    clickRow("cleo\t0821110003");
    clickRow("ann\t0821110001");
    EXPECT_EQ(buttonCaption(), "sms");
    main().composeBuffer() = "hi";
    // Clicking ann off and on again leaves the same two chosen, but gives the picker occasion to
    // notice the text set directly in the buffer.
    clickRow("ann\t0821110001");
    clickRow("ann\t0821110001");
    EXPECT_EQ(buttonCaption(), "send");

    // The pointer on the button shows only the chosen ones, and leaving shows all again.
    picker->send(MSG_CTRL_ENTER, RecipientPicker::buttonId, 1);
    EXPECT_EQ(rows(), (QStringList{"ann\t0821110001", "cleo\t0821110003"}));
    EXPECT_EQ(list()->selectedItems().size(), 2);
    picker->send(MSG_CTRL_LEAVE, RecipientPicker::buttonId, 0);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(list()->selectedItems().size(), 2);
}

TEST_F(PickerTest, ButtonHandsCopiesOverInListOrder) {
    // Chosen as cleo, then ann, yet expected back as a1, then c1.
    clickRow("cleo\t0821110003");
    clickRow("ann\t0821110001");
    auto* button = dynamic_cast<SkinButton*>(picker->control(RecipientPicker::buttonId));
    ASSERT_NE(button, nullptr);
    button->click();
    pump();
    ASSERT_EQ(main().recipients().count(), 2);
    EXPECT_EQ(main().recipients().entries().first()->childText("ctGUID"), "a1");
    EXPECT_EQ(main().recipients().entries().last()->childText("ctGUID"), "c1");
    // Queued: the compose panel comes back; with no text nothing is sent.
    EXPECT_EQ(shownPanel(), 118);
    EXPECT_TRUE(main().outbox().children().isEmpty());
    // Leaving the picker forgets the choice.
    EXPECT_EQ(main().contactsRoot().find("Selected", "TRUE"), nullptr);
    // The recipients are copies.
    main().contactsRoot().find("ctGUID", "a1")->setText("changed");
    EXPECT_EQ(main().recipients().entries().first()->childText("ctGUID"), "a1");
}

TEST_F(PickerTest, ButtonWithNothingChosenGoesBack) {
    auto* button = dynamic_cast<SkinButton*>(picker->control(RecipientPicker::buttonId));
    button->click();
    pump();
    EXPECT_EQ(shownPanel(), 118);
    EXPECT_TRUE(main().recipients().isEmpty());
}

} // namespace
