#include "ServiceFixture.h"

#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

// Keys reach the program as a person's do: through the main window, to whatever has the focus.
class PanelFocusTest : public LoggedInFixture {
protected:
    void press(Qt::Key key) {
        QTest::keyClick(main().windowHandle(), key);
        pump();
    }
    QWidget* focused() { return main().focusWidget(); }
    QWidget* control(int panelId, int controlId) {
        Panel* panel = main().findPanel(panelId);
        return panel ? panel->control(controlId) : nullptr;
    }
    // The focus is nowhere but in the panel shown.
    void expectNoHiddenPanelHasTheFocus() {
        for (Panel* panel : main().panels()) {
            if (!panel->isShown()) {
                EXPECT_FALSE(focused() && panel->isAncestorOf(focused()))
                    << "hidden panel " << panel->templateId() << " has the focus";
            }
        }
    }
};

} // namespace

TEST_F(PanelFocusTest, EachShownPanelTakesTheFocusOnItsFirstControlOrTheOneItNames) {
    main().session().profile.canPay.set("-1"); // the packages panel shows only then
    struct Case {
        int panel, control;
    };
    // The login panel comes last: showing it logs out.
    const Case cases[] = {
        {129, 1001}, // contacts: the list
        {130, 1001}, // contact editor: the name
        {115, 1007}, // compose: the message
        {141, 1001}, // delivery status: the list
        {142, 1010}, // messages: "sent"
        {132, 1017}, // about: "credits"
        {170, 1004}, // registration: the e-mail address
        {172, 1037}, // PIN: the code
        {181, 1004}, // setup: the e-mail address
        {182, 1001}, // setup, personal: the name
        {175, 1001}, // payment: the card holder's name
        {ErrorPanel::templateId, ErrorPanel::okId},
        {118, 1007},                                      // power compose: the message
        {138, 1001},                                      // power recipients: the list
        {LoginPanel::templateId, LoginPanel::passwordId}, // the login name is known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        showPanel(c.panel);
        ASSERT_EQ(shownPanel(), c.panel);
        ASSERT_NE(control(c.panel, c.control), nullptr);
        EXPECT_EQ(focused(), control(c.panel, c.control));
        expectNoHiddenPanelHasTheFocus();
    }

    // Hiding every panel leaves the focus in none of them.
    showPanel(0);
    EXPECT_EQ(shownPanel(), 0);
    expectNoHiddenPanelHasTheFocus();
}

TEST_F(PanelFocusTest, APanelShownAgainGivesTheFocusBackToTheControlThatHadItLast) {
    showPanel(130);
    control(130, 1004)->setFocus();
    showPanel(129);
    showPanel(130);
    EXPECT_EQ(focused(), control(130, 1004));
}

TEST_F(PanelFocusTest, EnterEscapeOrSpaceOnARefusedLoginGoesBackWithoutSendingItAgain) {
    showPanel(LoginPanel::templateId);
    ASSERT_TRUE(waitForIdle());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << key);
        typeLogin(demo::ann, "wrong");
        pressEnterInPassword();
        ASSERT_TRUE(waitFor([this] { return shownPanel() == ErrorPanel::templateId; },
                            "the error panel after a wrong password"));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(focused(), control(ErrorPanel::templateId, ErrorPanel::okId));
        const std::size_t sent = requests("session.asp").size();

        press(key);
        EXPECT_EQ(shownPanel(), LoginPanel::templateId);
        EXPECT_EQ(focused(), passwordEdit());
        EXPECT_FALSE(loginPanel().worker().busy());
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(requests("session.asp").size(), sent);
    }
}
