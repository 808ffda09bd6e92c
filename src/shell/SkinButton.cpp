#include "shell/SkinButton.h"

#include "shell/Skin.h"
#include "window/Canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SkinButton::SkinButton(QWidget* parent, int id, const QString& text, int scheme, ButtonLook look)
    : Window(parent), scheme_(scheme), look_(look), hover_(this) {
    setControlId(this, id);
    setWindowTitle(text);
    // Without tracking, moves would arrive only while a mouse button is down, and the hover look
    // would not start.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void SkinButton::setScheme(int scheme) {
    scheme_ = scheme;
    update();
}

void SkinButton::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void SkinButton::setSkinOverride(std::optional<Colour> colour) {
    skinOverride_ = colour;
    update();
}

bool SkinButton::isLink() const {
    return look_ == ButtonLook::Text && skin::colourScheme(scheme_).font.underline;
}

// Only the Skin tone can be overridden; black, grey and white come from the skin even with an
// override set.
Colour SkinButton::toneColour(SkinTone tone) const {
    if (tone == SkinTone::Skin && skinOverride_)
        return *skinOverride_;
    return skin::toneColour(tone);
}

void SkinButton::paintEvent(QPaintEvent*) {
    const ColourScheme& scheme = skin::colourScheme(scheme_);
    Canvas canvas(this);
    QRect work = rect().adjusted(0, 0, 1, 1);
    canvas.fill(work, toneColour(scheme.frame));

    SkinTone pen = hover_.hovered() ? scheme.hoverFrame : scheme.frame;
    SkinTone face = scheme.face;
    if (pressed_) {
        pen = scheme.pressedFrame;
        face = scheme.pressedFace;
    }
    work.adjust(3, 3, -3, -3);
    canvas.roundRect(work, scheme.cornerWidth, scheme.cornerHeight, Pen{toneColour(pen), 3},
                     toneColour(face));

    switch (look_) {
    case ButtonLook::Text: {
        const QRect textRect = work.adjusted(2, 2, -2, -2).translated(2, 2);
        const SkinTone text = pressed_ ? scheme.pressedText : scheme.text;
        if (scheme.font.underline)
            canvas.underlinedText(textRect, windowTitle().toStdString(), skin::fontFor(scheme.font),
                                  toneColour(text));
        else
            canvas.text(textRect, windowTitle().toStdString(), skin::fontFor(scheme.font),
                        toneColour(text), TextFlags::Centre | TextFlags::VCentre);
        break;
    }
    case ButtonLook::Image:
        if (!picture_.isNull())
            canvas.image(rect().adjusted(2, 2, -2, -2), picture_);
        break;
    case ButtonLook::Bitmap:
        if (!picture_.isNull())
            canvas.image(rect().adjusted(3, 3, -2, -2), picture_);
        break;
    }
    if (hasFocus())
        drawFocus(canvas, work);
}

// The keyboard focus shows as a dotted line in the button's text colour: inside the frame round
// a caption, on the button's edge round a picture, whose pixels stay as they are.
void SkinButton::drawFocus(Canvas& canvas, const QRect& frame) const {
    QPainter& painter = canvas.painter();
    QPen pen(toQColor(toneColour(skin::colourScheme(scheme_).text)), 1, Qt::DotLine);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(look_ == ButtonLook::Text ? frame.adjusted(2, 2, -3, -3)
                                               : rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

void SkinButton::mouseMoveEvent(QMouseEvent* event) {
    hover_.moved(event->position().toPoint());
}

void SkinButton::leaveEvent(QEvent*) {
    hover_.left();
}

void SkinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        hover_.rightButton(true);
        return;
    }
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    pressed_ = true;
    update();
}

void SkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        hover_.rightButton(false);
        return;
    }
    // A release counts only after a left press recorded here. If click() cleared pressed_ while
    // the mouse button was held, the later release reports no second click.
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    released();
    if (inside)
        notifyParent(this, NOTIFY_CLICKED);
}

void SkinButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    Window::keyPressEvent(event);
}

void SkinButton::click() {
    if (!isEnabled())
        return;
    released();
    // The parent is told last, when the pressed and hover looks are already reset.
    notifyParent(this, NOTIFY_CLICKED);
}

void SkinButton::released() {
    pressed_ = false;
    // Releasing the button leaves hover: the next move over it enters anew.
    hover_.left();
    update();
}
