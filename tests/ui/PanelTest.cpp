#include "AppFixture.h"

#include "resources/DialogTemplate.h"
#include "session/ErrorPanel.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/MenuWindow.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "shell/TextWindow.h"
#include "shell/TipWindow.h"
#include "window/Canvas.h"

#include <QLineEdit>
#include <QTest>

namespace {

// A login-like panel bound to a record, as later panels bind theirs.
struct BoundRecord {
    String email{"ann@example.com"};
    String password;
};

} // namespace

TEST_F(AppFixture, APanelLoadsItsFieldsWhenShownAndStoresThemWhenHidden) {
    Panel* login = main().findPanel(131);
    BoundRecord record;
    // The map keeps the addresses of the record's strings, which is how edits reach the record
    // later. The panel is already on screen, so refresh() is what loads the new bindings.
    login->controlMap().text(1004, &record.email, 50).text(1006, &record.password, 5);
    login->refresh();
    auto* email = qobject_cast<QLineEdit*>(login->control(1004));
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->text(), "ann@example.com");
    email->setText(QStringLiteral("bob@example.com"));
    qobject_cast<QLineEdit*>(login->control(1006))->setText(QStringLiteral("secret"));
    // Showing another panel hides this one, and hiding is what stores the edits in the record.
    showPanel(132);
    EXPECT_EQ(record.email, "bob@example.com");
    EXPECT_EQ(record.password, "secr"); // a field of 5 bytes holds 4
    record.email = "cy@example.com";
    showPanel(131);
    EXPECT_EQ(email->text(), "cy@example.com");
}

TEST_F(AppFixture, APanelEndsBottomAlignedInItsContainer) {
    Panel* login = main().findPanel(131);
    const QWidget* container = login->parentWidget();
    // The panel's lower edge lies one pixel past the container's: in a container 300 high, y plus
    // height is 301.
    EXPECT_EQ(login->y() + login->height(), container->height() + 1);
    showPanel(132);
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(main().findPanel(132)->isVisible());
}

// Panels that slide as a person sees them, on the program's own timer.
class SlidingPanels : public AppFixture {
protected:
    // Set in the constructor, which runs before SetUp(), so the window starts with sliding on.
    SlidingPanels() { slideStepMs = 4; }
};

TEST_F(SlidingPanels, TheFirstIsPlacedAndTheNextComesInOnceTheLastHasLeft) {
    Panel* login = main().findPanel(131);
    Panel* next = main().findPanel(132);
    const int bottom = login->parentWidget()->height() + 1;
    // Nothing was on screen to slide over at start-up.
    EXPECT_EQ(login->y() + login->height(), bottom);
    // A slide needs something already on screen, so the switch waits for the first paint.
    ASSERT_TRUE(waitFor([&] { return main().painted(); }, "the window's first paint"));

    main().send(MSG_SHOW_PANEL, 132, 0);
    // The switch returns at once; the slides run on afterwards.
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->y() + login->height(), bottom);
    bool overlapped = false;
    EXPECT_TRUE(waitFor(
        [&] {
            // Sampled on each round of the wait and never reset, so a single overlap seen along
            // the way fails the test even if the panels end up right. The next panel has begun to
            // move once its top is above the resting bottom edge.
            overlapped = overlapped || (login->isVisible() && next->y() < bottom);
            return !login->isVisible() && next->y() + next->height() == bottom;
        },
        "the login panel to leave and the next to come in"));
    EXPECT_FALSE(overlapped) << "the next panel moved before the last had left";
    EXPECT_EQ(shownPanel(), 132);

    // Asked back before its slide ended, a panel still ends where the last request puts it.
    main().send(MSG_SHOW_PANEL, 131, 0);
    // No events are pumped between the two requests, so the second arrives while the first has yet
    // to play out.
    main().send(MSG_SHOW_PANEL, 132, 0);
    EXPECT_TRUE(waitFor([&] { return next->y() + next->height() == bottom && !login->isVisible(); },
                        "the slides to settle on the last panel asked for"));
}

TEST_F(AppFixture, TheTipWrapsItsTextBetweenLeftAndRight) {
    TipWindow tip;
    tip.showTip(100, 200, 260, QStringLiteral("ann smith\nmobile 0777 123456"));
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.geometry().topLeft(), QPoint(100, 200));
    // The width is right minus left, 260 - 100, whatever the text.
    EXPECT_EQ(tip.width(), 160);
    const int twoLines = tip.height();
    tip.showTip(100, 200, 260, QStringLiteral("ann"));
    // One line instead of two takes 16 pixels off the height.
    EXPECT_EQ(tip.height(), twoLines - 16);
    EXPECT_EQ(tip.text(), "ann");
    tip.hideTip();
    EXPECT_FALSE(tip.isVisible());
}

TEST_F(AppFixture, TextWindowsCascadeAndCloseWithClose) {
    skin::reset();
    auto* first = new TextWindow(main(), "terms and conditions");
    first->open();
    auto* second = new TextWindow(main(), "a broadcast");
    second->open();
    EXPECT_EQ(second->pos() - first->pos(), QPoint(12, 24));
    EXPECT_EQ(first->edit()->text(), "terms and conditions");
    EXPECT_EQ(first->edit()->fontIndex(), 11);
    // A QPointer turns null when its object is destroyed, so it can be asked after the window is
    // gone, where the plain pointer could not.
    QPointer<TextWindow> watch(first);
    static_cast<SkinButton*>(first->control(TextWindow::closeId))->click();
    pump();
    // Deferred deletions may be left queued by ordinary event processing outside the main loop, so
    // they are delivered explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    second->close();
    pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AppFixture, EveryTemplateControlIsMadeWithinItsPanel) {
    for (Panel* panel : everyPanel()) {
        const DialogTemplate* dialog = findDialogTemplate(panel->templateId());
        ASSERT_NE(dialog, nullptr) << panel->templateId();
        const QRect area(QPoint(0, 0), panel->size());
        for (const ControlTemplate& control : dialog->controls) {
            if (control.id == NoControlId)
                continue;
            QWidget* widget = panel->control(control.id);
            ASSERT_NE(widget, nullptr) << panel->templateId() << " " << control.id;
            EXPECT_TRUE(area.contains(widget->geometry()))
                << panel->templateId() << " " << control.id << " is cut off by its panel";
        }
    }
    // Where a person finds them on the login panel, in pixels.
    Panel* login = main().findPanel(131);
    EXPECT_EQ(login->size(), QSize(252, 219));
    EXPECT_EQ(login->control(1004)->geometry(), QRect(102, 39, 129, 20));
}

TEST_F(AppFixture, TheErrorPanelHasItsControls) {
    ErrorPanel* error = main().errorPanel();
    EXPECT_EQ(error->title(), " error ");
    EXPECT_NE(qobject_cast<DynEdit*>(error->control(ErrorPanel::textId)), nullptr);
    EXPECT_EQ(error->control(ErrorPanel::textId)->geometry(), QRect(30, 33, 191, 130));
    EXPECT_EQ(controlText(error->control(ErrorPanel::okId)), "ok");
}

TEST_F(AppFixture, EnterMovesToTheNextFieldAndEscapeLeavesTheErrorPanel) {
    // QApplication::focusWidget() answers for the active window, so the window is activated before
    // the focus is checked.
    main().activateWindow();
    QWidget* email = main().findPanel(131)->control(1004);
    email->setFocus();
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), main().findPanel(131)->control(1006));

    // The last argument is the panel to return to, which Escape must bring back.
    main().showError("x", "", 131);
    pump();
    QTest::keyClick(main().errorPanel(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(shownPanel(), 131);
}

TEST_F(AppFixture, TheFloatingNoticeShowsWithoutHidingThePanel) {
    // The notice shows only with a delivery report to announce.
    main().outbox().addChild("Message", "hi").addChild("Recipient").addChild("NewDR", "TRUE");
    main().post(MSG_SHOW_FLOATING, 111, 0);
    pump();
    EXPECT_TRUE(main().findFloating(111)->isShown());
    // The notice is a window of its own, so it takes no panel's place and 131 stays shown.
    EXPECT_TRUE(main().findFloating(111)->isWindow());
    EXPECT_EQ(shownPanel(), 131);
}

TEST_F(AppFixture, ExitEndsTheMessageLoop) {
    // Posted before run(), so that the loop finds the command waiting and ends; otherwise run()
    // would go on.
    main().postCommand(CMD_EXIT);
    EXPECT_EQ(application->run(), 0);
    EXPECT_FALSE(main().isVisible());
}

TEST_F(AppFixture, ThePanelMenuOpensFromTheTabAndForwardsHelp) {
    Panel* about = main().findPanel(132);
    about->menu() = {MenuItem::post("help", MSG_HELP, 0),
                     MenuItem::post("login", MSG_SHOW_PANEL, 131)};
    showPanel(132);
    // The hook holds this by reference, so changing it picks another item at the next opening
    // without setting a new hook.
    int chosen = 0;
    MenuWindow::setOpenedHook(
        [&](MenuWindow& menu) { click(&menu, menu.items()[chosen].rect.center()); });
    // Moving the mouse over the tab at the bottom left is enough to open the menu; the click comes
    // from the hook.
    mouse(about, QEvent::MouseMove, QPoint(5, about->height() - 5));
    pump();
    ASSERT_EQ(browser.opened.size(), 1u);
    // The item carries 0, yet the page asked for has the panel's own id.
    EXPECT_NE(browser.opened[0].find("id=132&"), std::string::npos);
    chosen = 1;
    mouse(about, QEvent::MouseMove, QPoint(5, about->height() - 5));
    pump();
    // The hook refers to locals of this test, so it must be gone before they are.
    MenuWindow::setOpenedHook(nullptr);
    EXPECT_EQ(shownPanel(), 131);
}

TEST_F(AppFixture, EditsAreOutlinedInBlack) {
    Panel* login = main().findPanel(131);
    const QRect edit = login->control(1004)->geometry();
    const QImage image = login->grab().toImage();
    // The edit begins at x = 102, so x = 99 is on the black outline and x = 94 is already past it,
    // in the skin's colour.
    EXPECT_EQ(image.pixelColor(edit.left() - 3, edit.center().y()), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(edit.left() - 8, edit.center().y()), toQColor(skin::skinColour()));
}

TEST_F(AppFixture, PowerLevelsResizeThePanelsAndMoveTheirFirstControls) {
    logIn();
    main().post(MSG_MODE_POWER, 0, 0);
    pump();
    main().setPowerComposeSize(2);
    // The layout message follows the new size, and the sizes are read after it has been handled.
    main().post(MSG_LAYOUT, 0, 0);
    pump();
    Panel* compose = main().findPanel(118);
    EXPECT_EQ(main().container(2)->size(), QSize(208, 204));
    EXPECT_EQ(compose->size(), QSize(208, 200));
    // A QRect made from two points includes both, so this one is 191 - 14 + 1 = 178 wide and 159 -
    // 16 + 1 = 144 high.
    EXPECT_EQ(compose->control(1007)->geometry(), QRect(QPoint(14, 16), QPoint(191, 159)));
    EXPECT_EQ(compose->control(1032)->geometry(), QRect(QPoint(20, 168), QPoint(183, 193)));
}
