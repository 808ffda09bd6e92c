/*
 * Draws the backdrop of a display mode with the skin colour strip on top, and turns clicks into a
 * new skin colour or a request for a panel. The colour is read back from the painted pixel, so
 * painting and picking agree without a lookup. Panels inside accept their own clicks, so only
 * uncovered parts respond.
 */
#include "shell/PanelContainer.h"

#include "shell/BrandingImage.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"
#include "shell/Skin.h"
#include "window/Canvas.h"

#include <QMouseEvent>

PanelContainer::PanelContainer(PanelOwner& owner, int templateId, int mode, QWidget* parent)
    : Panel(owner, templateId, mode, parent) {
    setOutlined(false);
}

// With a width of 156, swatches 0 to 3 start at 0, 20, 39 and 59.
int PanelContainer::swatchLeft(int index) const {
    return (index * width() + 4) / 8;
}

void PanelContainer::paintBody(Canvas& canvas) {
    owner().brandingImage().draw(canvas.painter(), size(), skin::skinColour());
}

void PanelContainer::paintEvent(QPaintEvent* event) {
    // The strip must come after the base painting, which fills the whole area.
    Panel::paintEvent(event);
    Canvas canvas(this);
    const Pen outline{skin::black(), 3};
    for (int i = 0; i < skinChoiceCount; ++i) {
        // Each width runs to the next left edge, so rounding leaves no gaps.
        const QRect swatch(swatchLeft(i), 0, swatchLeft(i + 1) - swatchLeft(i), stripHeight);
        canvas.rectangle(swatch, outline, skin::skinChoiceColour(i));
    }
    canvas.line(QPoint(0, stripHeight), QPoint(width(), stripHeight), outline);
}

void PanelContainer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (point.y() < 10) {
        const QColor picked = grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
        // Near black is the strip's own outline, never a skin.
        if (picked.red() < 20 && picked.green() < 20 && picked.blue() < 20)
            return;
        skin::setSkinColour(Colour{std::uint8_t(picked.red()), std::uint8_t(picked.green()),
                                   std::uint8_t(picked.blue())});
        owner().skinColourChanged();
        return;
    }
    if (owner().sessionState() != 0)
        owner().ownerWindow()->post(MSG_SHOW_PANEL, 115, 0);
}
