#include "AppFixture.h"
#include "core/XmlNode.h"
#include "messaging/ComposePanel.h"
#include "session/ErrorPanel.h"
#include "shell/BusyButton.h"
#include "shell/DynEdit.h"
#include "shell/MenuWindow.h"

#include <QtTest/QTest>

namespace {

class ComposeTest : public AppFixture {
protected:
    // The session belongs to the running application, so the login and the credits can only be set
    // after the base class has started it.
    void SetUp() override {
        AppFixture::SetUp();
        logIn("1");
        main().session().profile.credits.set("12");
    }
    // 115 is the compose panel of the large mode and 118 that of the power mode.
    ComposePanel* showCompose(int id) {
        showPanel(id);
        auto* panel = dynamic_cast<ComposePanel*>(main().findPanel(id));
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // Pumps after typing, so that posted work is done on return. A test that needs the caption
    // right after a key calls keyClicks itself.
    static void type(ComposePanel* panel, const QString& text) {
        QTest::keyClicks(panel->edit(), text);
        pump();
    }
    static QString caption(ComposePanel* panel) { return panel->button()->caption(); }
};

TEST_F(ComposeTest, ButtonCountsCharactersLeftThenNamesTheRecipients) {
    main().session().maxMessageLength = 150;
    ComposePanel* compose = showCompose(115);
    ASSERT_TRUE(compose->timerArmed(ComposePanel::captionTimer));
    type(compose, "abcdefghij");
    // 150 allowed less the 10 typed.
    EXPECT_EQ(caption(compose), "140");
    EXPECT_EQ(compose->timerPeriod(ComposePanel::captionTimer), 500);
    // The count is shown only until the timer next runs; then the caption goes back to the
    // recipients, or to "sms" while there are none.
    compose->fireTimer(ComposePanel::captionTimer);
    EXPECT_EQ(caption(compose), "sms");

    // With the pointer over the button and no recipient yet, the caption offers to choose one.
    mouse(compose->button(), QEvent::MouseMove, compose->button()->rect().center());
    compose->fireTimer(ComposePanel::captionTimer);
    EXPECT_EQ(caption(compose), "to...");

    main().recipients().appendNumber("0821234567");
    compose->fireTimer(ComposePanel::captionTimer);
    // A single number is shown by its last four digits; from the second recipient on, the caption
    // only says that there are several.
    EXPECT_EQ(caption(compose), "(#4567)");
    main().recipients().appendNumber("0821234568");
    compose->fireTimer(ComposePanel::captionTimer);
    EXPECT_EQ(caption(compose), "(...)");

    showPanel(142);
    EXPECT_FALSE(compose->timerArmed(ComposePanel::captionTimer));
}

TEST_F(ComposeTest, NumberDetectionFollowsEveryChange) {
    ComposePanel* compose = showCompose(115);
    type(compose, "0821234567 hi");
    EXPECT_TRUE(compose->numberDetected());
    // A number found in the text has no contact behind it, so this fixed word stands where a
    // contact's id would be.
    EXPECT_EQ(main().recipients().entries().first()->childText("ctGUID"), "bogus");
    // Editing the number away keeps the recipient but clears the mark.
    QTest::keyClick(compose->edit(), Qt::Key_Home);
    // Removes the leading 0; the "821234567" that is left no longer counts as a number.
    QTest::keyClick(compose->edit(), Qt::Key_Delete);
    pump();
    EXPECT_FALSE(compose->numberDetected());
    EXPECT_EQ(main().recipients().count(), 1);
}

TEST_F(ComposeTest, NoCreditsShowsThePackagesInsteadOfSending) {
    // Replaces the 12 credits of the set-up. The text typed below holds a number, so a recipient
    // is there and it is the credits that stop the sending.
    main().session().profile.credits.set("0");
    main().session().profile.canPay.set("-1");
    ComposePanel* compose = showCompose(115);
    type(compose, "0821234567 hi");
    compose->button()->click();
    pump();
    // Its options load may already have failed, with no service behind the fixture.
    EXPECT_TRUE(shownPanel() == 174 || shownPanel() == ErrorPanel::templateId) << shownPanel();
    // Nothing was queued and the text is kept, so the message is still there after the detour to
    // the packages.
    EXPECT_TRUE(main().outbox().children().isEmpty());
    EXPECT_EQ(main().composeText(), "0821234567 hi");
}

TEST_F(ComposeTest, StatusLabelIsRefreshedWhileTheMenuIsOpen) {
    ComposePanel* compose = showCompose(115);
    ProfileRecord& profile = main().session().profile;
    profile.subExpiry.set("90");
    std::vector<std::string> seen;
    // Called from within openMenu() while the menu is open. It has to close the menu itself, as
    // nobody is there to do it.
    MenuWindow::setOpenedHook([&](MenuWindow& menu) {
        seen.push_back(menu.items()[ComposePanel::statusLabelItem].text.str());
        profile.subExpiry.set("3600");
        menu.fireTimer(MenuWindow::refreshTimer);
        seen.push_back(menu.items()[ComposePanel::statusLabelItem].text.str());
        menu.closeMenu();
    });
    compose->openMenu();
    // The hook is static and refers to this test's local variables, so it must be gone before they
    // are.
    MenuWindow::setOpenedHook(nullptr);
    // 90 seconds count as one whole minute and 3600 as one hour; the 12 are the credits from the
    // set-up.
    EXPECT_EQ(seen, (std::vector<std::string>{":: 1m:12 zups", ":: 1hrs:12 zups"}));
}

TEST_F(ComposeTest, NewMessageEmptiesTextAndRecipients) {
    ComposePanel* compose = showCompose(115);
    // The number makes a recipient, so both the text and the list have something to lose.
    type(compose, "0821234567 hi");
    main().sendCommand(CMD_NEW_MESSAGE);
    pump();
    EXPECT_TRUE(main().composeText().isEmpty());
    EXPECT_TRUE(main().recipients().isEmpty());
    EXPECT_TRUE(compose->edit()->text().isEmpty());
}

TEST_F(ComposeTest, PowerPanelGrowsWithTheTextAndShrinksWhenItIsEmptied) {
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    ComposePanel* compose = showCompose(118);
    EXPECT_EQ(main().powerComposeSize(), 0);
    // Set at the main window instead of typed, so the panels have to follow a change that did not
    // begin in their own edit.
    main().setComposeText(String(std::string(150, 'w')).text());
    pump();
    EXPECT_GT(main().powerComposeSize(), 0);
    auto* twin = dynamic_cast<ComposePanel*>(main().findPanel(180));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(compose->edit()->fontIndex(), twin->edit()->fontIndex());
    // Without this the two fonts would also agree if neither edit had moved away from the largest.
    EXPECT_LT(compose->edit()->fontIndex(), DynEdit::largestFont);
    main().setComposeText(String());
    pump();
    EXPECT_EQ(main().powerComposeSize(), 0);
}

TEST_F(ComposeTest, ThePowerMobilesFirstOpenedInAGrownWindowTakeItsSize) {
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    ComposePanel* compose = showCompose(118);
    type(compose, QString(150, 'w'));
    ASSERT_GT(main().powerComposeSize(), 0);
    showPanel(138);
    ASSERT_EQ(shownPanel(), 138);
    EXPECT_EQ(main().findPanel(138)->size(), compose->size());
}

TEST_F(ComposeTest, LargePanelTakesTheTwinsFont) {
    ComposePanel* compose = showCompose(115);
    type(compose, QString(150, 'm'));
    auto* twin = dynamic_cast<ComposePanel*>(main().findPanel(183));
    ASSERT_NE(twin, nullptr);
    // The fonts can only be compared when both edits hold the same text, so this is checked first.
    EXPECT_EQ(twin->edit()->text(), compose->edit()->text());
    EXPECT_EQ(compose->edit()->fontIndex(), twin->edit()->fontIndex());
    EXPECT_LT(compose->edit()->fontIndex(), DynEdit::largestFont);
}

} // namespace

TEST_F(ComposeTest, TheCountLeftIsWhatTheEditStillTakes) {
    // The service allows 160, but the compose text holds 159 characters. The caption is read
    // at once after each key, before its timer could put the recipient caption back.
    ASSERT_EQ(main().session().maxMessageLength, 160);
    ComposePanel* compose = showCompose(115);
    // 159 less 158 leaves 1. The "b" takes the last place, and the "c" is refused without changing
    // the text or the caption.
    QTest::keyClicks(compose->edit(), QString(158, 'a'));
    EXPECT_EQ(caption(compose), "1");
    QTest::keyClick(compose->edit(), 'b');
    EXPECT_EQ(compose->edit()->text().size(), 159);
    EXPECT_EQ(caption(compose), "0");
    QTest::keyClick(compose->edit(), 'c');
    EXPECT_EQ(compose->edit()->text().size(), 159);
    EXPECT_EQ(caption(compose), "0");
    pump();
    EXPECT_EQ(main().composeText().length(), 159);
}

TEST_F(ComposeTest, AWideCharacterCountsAsOne) {
    ComposePanel* compose = showCompose(115);
    // These take two, three and four bytes in UTF-8, and the last also takes two units in a
    // QString. Each must still count as one, so 100 of them leave 59.
    for (const QString& c :
         {QStringLiteral("\u00e9"), QStringLiteral("\u20ac"), QStringLiteral("\U0001F600")}) {
        SCOPED_TRACE(c.toStdString());
        compose->edit()->selectAll();
        QTest::keyClick(compose->edit(), Qt::Key_Delete);
        compose->edit()->insertPlainText(c.repeated(100));
        EXPECT_EQ(caption(compose), "59");
        pump();
        EXPECT_EQ(main().composeText().str(), c.repeated(100).toStdString());

        // Past the 159 the compose text holds, the rest of a paste stays out.
        compose->edit()->insertPlainText(c.repeated(100));
        // Of the second hundred 59 still fit, and the cut must not fall inside a character.
        EXPECT_EQ(caption(compose), "0");
        EXPECT_EQ(compose->edit()->text(), c.repeated(159));
        pump();
        EXPECT_EQ(main().composeText().str(), c.repeated(159).toStdString());
    }
}
