#pragma once

#include "shell/Control.h"
#include "shell/Skin.h"
#include "window/Window.h"

#include <QImage>

#include <optional>

enum class ButtonLook { Text, Image, Bitmap };

// The owner-drawn button of the skin: push and link buttons (text), image buttons (a GIF
// picture) and bitmap buttons, painted in the colour scheme they are bound to.
class SkinButton : public Window {
    Q_OBJECT
public:
    SkinButton(QWidget* parent, int id, const QString& text, int scheme,
               ButtonLook look = ButtonLook::Text);

    void setScheme(int scheme);
    // Draws the skin-coloured parts of the scheme in this colour instead (a viewer in its
    // sender's colour); none follows the skin.
    void setSkinOverride(std::optional<Colour> colour);
    const std::optional<Colour>& skinOverride() const { return skinOverride_; }
    int scheme() const { return scheme_; }
    // Link buttons are the ones whose scheme underlines the text.
    bool isLink() const;
    // The picture of an image or bitmap button; an empty image draws the frame only.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    bool hovered() const { return hover_.hovered(); }
    // Ends the hover as leaving would (a menu opened over the button took the pointer).
    void endHover() { hover_.left(); }
    bool pressed() const { return pressed_; }
    // Presses and releases the button as a click would.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawFocus(class Canvas& canvas, const QRect& frame) const;
    void released();
    Colour toneColour(SkinTone tone) const;

    int scheme_;
    ButtonLook look_;
    QImage picture_;
    std::optional<Colour> skinOverride_;
    HoverTracker hover_;
    bool pressed_ = false;
};
