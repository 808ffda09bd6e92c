#include "window/Canvas.h"

#include "window/Palette.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QWidget>

#include <algorithm>

QColor toQColor(Colour colour) {
    const Colour mapped = Palette::nearest(colour);
    return QColor(mapped.red, mapped.green, mapped.blue);
}

static QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The advance in pixels of the text set on one line; the bytes are read as UTF-8.
int textWidth(const QFont& font, std::string_view text) {
    return QFontMetrics(font).horizontalAdvance(toQString(text));
}

Canvas::Canvas(QPaintDevice* device) : painter_(device) {}

void Canvas::fill(const QRect& rect, Colour colour) {
    painter_.fillRect(rect, toQColor(colour));
}

// The flat cap ends a wide line at its end points, whereas the square cap in select() reaches half
// a pen width beyond them.
void Canvas::line(QPoint from, QPoint to, Pen pen) {
    painter_.setPen(QPen(toQColor(pen.colour), pen.width, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(from, to);
}

// Sets both pen and brush each time, with NoPen or NoBrush for a missing one; otherwise the shape
// would be drawn with whatever the previous call left. Mitred joins keep the corners of wide
// outlines sharp.
static void select(QPainter& painter, std::optional<Pen> pen, std::optional<Colour> brush) {
    if (pen)
        painter.setPen(
            QPen(toQColor(pen->colour), pen->width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(brush ? QBrush(toQColor(*brush)) : QBrush(Qt::NoBrush));
}

QRectF Canvas::edgeRect(const QRect& rect, std::optional<Pen> pen) const {
    // QRect's right() is one short of the exclusive edge the callers mean.
    QRectF edges(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    // One device pixel to the unit, Qt draws an odd-width pen on whole coordinates half a pixel
    // right of and below the edge. With more pixels it centres the pen on the edge, which then
    // stops half a unit short of a window's right and bottom edge: there the pen is put where it
    // lies at one pixel to the unit.
    if (pen && pen->width % 2 == 1 && painter_.device()->devicePixelRatioF() > 1)
        edges.translate(0.5, 0.5);
    return edges;
}

void Canvas::rectangle(const QRect& rect, std::optional<Pen> pen, std::optional<Colour> brush) {
    select(painter_, pen, brush);
    painter_.drawRect(edgeRect(rect, pen));
}

void Canvas::roundRect(const QRect& rect, int cornerWidth, int cornerHeight, std::optional<Pen> pen,
                       std::optional<Colour> brush) {
    select(painter_, pen, brush);
    painter_.drawRoundedRect(edgeRect(rect, pen), cornerWidth / 2.0, cornerHeight / 2.0);
}

void Canvas::triangle(QPoint a, QPoint b, QPoint c, Colour colour) {
    select(painter_, std::nullopt, colour);
    const QPoint points[] = {a, b, c};
    painter_.drawPolygon(points, 3);
}

void Canvas::text(const QRect& rect, std::string_view text, const QFont& font, Colour colour,
                  unsigned flags, std::optional<Colour> background) {
    // The background covers the whole rectangle, not just the area behind the letters.
    if (background)
        painter_.fillRect(rect, toQColor(*background));
    painter_.setFont(font);
    painter_.setPen(toQColor(colour));
    // Left is zero and cannot be tested as a bit, so it is what remains when neither other flag is
    // set. Centre wins if both Centre and Right are given.
    int align = Qt::AlignLeft;
    if (flags & TextFlags::Centre)
        align = Qt::AlignHCenter;
    else if (flags & TextFlags::Right)
        align = Qt::AlignRight;
    align |= (flags & TextFlags::VCentre) ? Qt::AlignVCenter : Qt::AlignTop;
    QString shown = toQString(text);
    // Wrapped text returns here, so Ellipsis has no effect together with WordBreak.
    if (flags & TextFlags::WordBreak) {
        painter_.drawText(rect, align | Qt::TextWordWrap, shown);
        return;
    }
    if (flags & TextFlags::Ellipsis)
        shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, rect.width());
    painter_.drawText(rect, align | Qt::TextSingleLine, shown);
}

namespace {

// The outlines of path (each a subpath) that reach into the band between top and bottom: only
// those can touch a strip there, and stroking the others would cost most of the time.
QPainterPath outlinesReaching(const QPainterPath& path, qreal top, qreal bottom) {
    QPainterPath kept;
    kept.setFillRule(path.fillRule());
    const int count = path.elementCount();
    for (int start = 0, end = 1; start < count; start = end++) {
        while (end < count && !path.elementAt(end).isMoveTo())
            ++end;
        qreal lowest = path.elementAt(start).y;
        qreal highest = lowest;
        for (int i = start + 1; i < end; ++i) {
            lowest = std::max(lowest, path.elementAt(i).y);
            highest = std::min(highest, path.elementAt(i).y);
        }
        if (lowest <= top || highest >= bottom)
            continue;
        for (int i = start; i < end; ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            if (e.isMoveTo()) {
                kept.moveTo(e);
            } else if (e.isLineTo()) {
                kept.lineTo(e);
            } else if (e.isCurveTo() && i + 2 < end) {
                kept.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
        }
    }
    return kept;
}

} // namespace

void Canvas::underlinedText(const QRect& rect, std::string_view text, const QFont& font,
                            Colour colour) {
    QFont plain = font;
    plain.setUnderline(false);
    const QFontMetrics metrics(plain);
    const QString shown = toQString(text);
    const QRect bounds = metrics.boundingRect(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    const int baseline = bounds.top() + metrics.ascent();
    // A pixel clear below the letters' feet, so that only descenders reach the line.
    const QRect underline(bounds.left(), baseline + 1, bounds.width(),
                          std::max(1, metrics.lineWidth()));
    QPainterPath allGlyphs;
    allGlyphs.addText(QPointF(bounds.left(), baseline), plain, shown);
    // The halo reaches a pixel beyond the outlines: a glyph whose feet stand a pixel or more
    // above the line, as flat feet on the baseline do, leaves it whole.
    const QPainterPath glyphs =
        outlinesReaching(allGlyphs, underline.top() - 1, underline.top() + underline.height() + 1);
    // The gaps: the glyphs widened by a pixel on each side, cut out of the underline. They are
    // cut on a strip of the line's own size, as clipping the outlines against each other costs
    // many times more.
    const qreal ratio = painter_.device()->devicePixelRatioF();
    QImage strip(underline.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(ratio);
    strip.fill(toQColor(colour));
    {
        QPainter cut(&strip);
        cut.setCompositionMode(QPainter::CompositionMode_Clear);
        cut.translate(-underline.topLeft());
        QPainterPathStroker halo;
        halo.setWidth(2);
        cut.fillPath(halo.createStroke(glyphs), Qt::black);
        cut.fillPath(glyphs, Qt::black);
    }
    painter_.drawImage(underline.topLeft(), strip);
    painter_.setFont(plain);
    painter_.setPen(toQColor(colour));
    painter_.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void Canvas::image(const QRect& target, const QImage& image) {
    painter_.drawImage(target, image);
}

// Paints the shape into a one-bit mask, where pixels set to color1 become the region. There is no
// pen, so the full size is used without the one-pixel reduction of edgeRect().
QRegion roundRegion(QSize size, int cornerWidth, int cornerHeight) {
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), cornerWidth / 2.0, cornerHeight / 2.0);
    // The painter must let go of the bitmap before the region is read from it.
    painter.end();
    return QRegion(mask);
}

// Replaces all the widget's window flags, and Qt hides a visible window when they change, so call
// this before showing it. The flag refuses focus later on, the attribute keeps the window from
// being activated as it appears.
void makeToolWindow(QWidget* widget, bool topmost) {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (topmost)
        flags |= Qt::WindowStaysOnTopHint;
    widget->setWindowFlags(flags);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
}
