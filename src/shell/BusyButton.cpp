/*
 * Animates the caption on a timer: setBusy disables the button and starts it, each tick advances
 * phase_ and shows it, and clearBusy stops it and restores the plain text from caption_, which the
 * dots never touch.
 */
#include "shell/BusyButton.h"

BusyButton::BusyButton(QWidget* parent, int id, const QString& caption)
    : SkinButton(parent, id, caption, 2), caption_(caption) {}

void BusyButton::setCaption(const QString& caption) {
    caption_ = caption;
    setWindowTitle(caption);
    update();
}

void BusyButton::setBusy() {
    setEnabled(false);
    setTimer(animationTimer, 100);
}

void BusyButton::clearBusy() {
    setEnabled(true);
    killTimer(animationTimer);
    // The phase stays: the next busy period goes on where this one stopped.
    setWindowTitle(caption_);
    update();
}

void BusyButton::onTimer(unsigned id) {
    if (id != animationTimer)
        return;
    // The first tick is due after 100 ms, the later ones after 1000 ms.
    setTimer(animationTimer, 1000);
    phase_ = (phase_ + 1) % 6;
    showPhase();
}

void BusyButton::showPhase() {
    static const int dotsByPhase[] = {0, 1, 2, 3, 2, 1};
    const QString dots(dotsByPhase[phase_], QLatin1Char('.'));
    setWindowTitle(dots + caption_ + dots);
    update();
}
