#pragma once

#include "window/Colour.h"
#include "window/Picture.h"

#include <QImage>

#include <optional>

class QPainter;

// The service's branding picture as the panel containers and message viewers draw it: rendered
// once for a skin colour (combined with it, or painted over it) and drawn centred or tiled.
class BrandingImage {
public:
    // Side of the bitmap when the picture has no size of its own.
    static constexpr int fallbackSide = 100;

    Picture& picture() { return picture_; }
    bool tiled() const { return tiled_; }
    bool combined() const { return combined_; }
    void setPlacement(bool tiled, bool combined) {
        tiled_ = tiled;
        combined_ = combined;
    }

    // Renders the bitmap for colour c: filled with c, then the picture inverted and OR-ed onto
    // it when combining, or copied over it when painting.
    void render(Colour c);
    // Draws into a client area of that size, rendering again first when c is not the colour
    // the bitmap was made for.
    void draw(QPainter& painter, QSize clientSize, Colour c);
    const QImage& rendered() const { return rendered_; }

private:
    Picture picture_;
    bool tiled_ = true;
    bool combined_ = true;
    QImage rendered_;
    std::optional<Colour> renderedFor_;
};
