/*
 * Draws the "<" tab and calls back() on a left button release inside it or on Alt+Left; other keys
 * go on to Panel.
 */
#include "account/BackTabPanel.h"

#include "shell/Skin.h"
#include "window/Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>

void BackTabPanel::paintBody(Canvas& canvas) {
    // The shape of the "::" tab of panels with a menu.
    const QRect tab(-8, height() - 14, 28, 14);
    // The rectangle starts 8 pixels beyond the left edge, so 20 of its 28 pixels show, which is
    // the width of backTab().
    canvas.roundRect(tab, 4, 8, std::nullopt, skin::black());
    const QRect textRect(tab.center().x() - 6, height() - 14, 20, 14);
    canvas.text(textRect, "<", skin::fontFor({16, true, false}), skin::skinColour(),
                TextFlags::Centre | TextFlags::VCentre);
}

void BackTabPanel::mouseReleaseEvent(QMouseEvent* event) {
    Panel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && backTab().contains(event->position().toPoint()))
        back();
}

void BackTabPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)
        back();
    else
        Panel::keyPressEvent(event);
}
