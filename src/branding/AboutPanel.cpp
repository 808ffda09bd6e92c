/*
 * Shows the product's credits and a diagnostics line that refreshes while the panel is visible.
 * Showing the panel arms a timer, each tick rebuilds the line from the main window's current
 * figures, and hiding the panel stops it. Hover messages from the credits control open and close
 * the tip, while clicks go back to the main window as a panel change or a poll.
 */
#include "branding/AboutPanel.h"

#include "branding/BrandingOwner.h"
#include "core/TimeText.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "shell/TipWindow.h"
#include "window/Canvas.h"

#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

const char* const AboutPanel::creditsText = "    pelmix\n"
                                            "linux client\n"
                                            "the pelmix developers\n"
                                            "Qt 6\n"
                                            "The Qt Company and contributors\n"
                                            "libcurl\n"
                                            "libsodium";

AboutPanel::AboutPanel(BrandingOwner& main, QWidget* parent)
    : Panel(main.frame(), templateId, 1, parent), main_(main), tip_(std::make_unique<TipWindow>()) {
    logo_.loadFromResource(logoGif);
    controlMap().scheme(okId, 2).scheme(creditsId, 3);
    controlMap().applySchemes(this);
}

// Defined here because the header only forward-declares TipWindow, and unique_ptr needs the
// complete type to delete it.
AboutPanel::~AboutPanel() = default;

// The threshold can be negative, so its magnitude counts: -300 with 42900 ms idle gives 300 - 42 =
// 258 seconds left. Clamping at 0 before the unsigned conversion keeps a longer idle time from
// wrapping to a huge number.
QString AboutPanel::diagnosticsLine() const {
    const long threshold = std::labs(main_.followThresholdSeconds());
    const long idleSeconds = long(main_.idleMilliseconds() / 1000);
    const unsigned left = unsigned(std::max(0L, threshold - idleSeconds));
    return QString::asprintf("%s/d1v%s/p%u/i%u/h%u", kProgramVersion,
                             main_.idleLibraryVersion().text(),
                             unsigned(main_.pollIntervalSeconds()), left, main_.hookInstallCount());
}

// A call that changes nothing returns early, so a repeated show doesn't restart the running timer.
void AboutPanel::showPanel(bool show) {
    if (show == isShown())
        return;
    Panel::showPanel(show);
    if (show)
        setTimer(diagnosticsTimer, diagnosticsPeriodMs);
    else
        killTimer(diagnosticsTimer);
}

void AboutPanel::onTimer(unsigned id) {
    if (id != diagnosticsTimer) {
        Panel::onTimer(id);
        return;
    }
    setTimer(diagnosticsTimer, diagnosticsPeriodMs);
    // repaint draws the new text at once instead of waiting for a queued paint event.
    if (QWidget* line = control(diagnosticsId)) {
        setControlText(line, diagnosticsLine());
        line->repaint();
    }
}

std::intptr_t AboutPanel::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == MSG_CTRL_ENTER && wParam == creditsId) {
        showCredits();
        return 0;
    }
    if (message == MSG_CTRL_LEAVE && wParam == creditsId) {
        tip_->hideTip();
        return 0;
    }
    return Panel::onMessage(message, wParam, lParam);
}

void AboutPanel::showCredits() {
    QWidget* credits = control(creditsId);
    if (!credits)
        return;
    // The button's own rectangle moved left by its width, then widened to three widths.
    const QPoint topLeft = credits->mapToGlobal(QPoint(0, 0));
    const int width = credits->width();
    const int left = topLeft.x() - width;
    // With the button at x 300 and 80 wide, left is 220 and right is 900 - 440 = 460, three widths
    // in all.
    const int right = 3 * topLeft.x() - 2 * left;
    tip_->showTip(left, topLeft.y(), right, QString::fromUtf8(creditsText));
}

void AboutPanel::command(std::intptr_t wParam) {
    if (controlIdOf(wParam) == okId && notificationOf(wParam) == NOTIFY_CLICKED)
        main_.frame().post(MSG_SHOW_PANEL, 115, 0);
    else
        Panel::command(wParam);
}

void AboutPanel::paintBody(Canvas& canvas) {
    // The logo is drawn unscaled, and an empty picture is skipped.
    if (!logo_.isEmpty())
        logo_.render(canvas.painter(), QRect(logoAt, logo_.size()));
}

void AboutPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The poll's result is ignored, so a click has no effect when no poll can start.
    if (event->button() == Qt::LeftButton && logoClickArea.contains(event->position().toPoint()))
        main_.poll(true, false);
}
