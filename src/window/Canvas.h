#pragma once

#include "window/Colour.h"
#include "window/Fonts.h"

#include <QPainter>
#include <QRect>
#include <QRegion>

#include <optional>
#include <string_view>

struct Pen {
    Colour colour;
    int width = 1;
};

namespace TextFlags {
inline constexpr unsigned Left = 0;
inline constexpr unsigned Centre = 1u << 0;
inline constexpr unsigned Right = 1u << 1;
inline constexpr unsigned VCentre = 1u << 2;
inline constexpr unsigned Ellipsis = 1u << 3;
inline constexpr unsigned WordBreak = 1u << 4;
} // namespace TextFlags

// The drawing the skin needs, over a QPainter. Every colour goes through the program palette.
class Canvas {
public:
    explicit Canvas(QPaintDevice* device);

    void fill(const QRect& rect, Colour colour);
    void line(QPoint from, QPoint to, Pen pen);
    // Rectangle and round rectangle between left/top and right/bottom (exclusive), as the
    // rectangle's own coordinates give them; the pen is centred on the edge.
    void rectangle(const QRect& rect, std::optional<Pen> pen, std::optional<Colour> brush);
    void roundRect(const QRect& rect, int cornerWidth, int cornerHeight, std::optional<Pen> pen,
                   std::optional<Colour> brush);
    void triangle(QPoint a, QPoint b, QPoint c, Colour colour);
    void text(const QRect& rect, std::string_view text, const QFont& font, Colour colour,
              unsigned flags = TextFlags::Left, std::optional<Colour> background = {});
    // One line of text centred in the rectangle and underlined, the underline broken where it
    // would cross a descender (the font's underline sits across them).
    void underlinedText(const QRect& rect, std::string_view text, const QFont& font, Colour colour);
    void image(const QRect& target, const QImage& image);
    // For drawing that brings its own bitmaps.
    QPainter& painter() { return painter_; }

private:
    // The path of a rectangle's edges for the pen.
    QRectF edgeRect(const QRect& rect, std::optional<Pen> pen) const;

    QPainter painter_;
};

QColor toQColor(Colour colour); // through the palette
int textWidth(const QFont& font, std::string_view text);
// A region of the window's size with rounded corners (full corner ellipse sizes).
QRegion roundRegion(QSize size, int cornerWidth, int cornerHeight);
// Makes a widget a frameless tool window that shows without taking the focus.
void makeToolWindow(QWidget* widget, bool topmost);
