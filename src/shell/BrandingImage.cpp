/*
 * Draws a picture centred or tiled from a bitmap kept for one colour. draw calls render only when
 * its colour differs from renderedFor_, so after a change of picture or of combining the owner
 * must call render itself.
 */
#include "shell/BrandingImage.h"

#include "window/Canvas.h"

#include <QPainter>

void BrandingImage::render(Colour c) {
    QSize size = picture_.size();
    // Each missing side falls back on its own: 0 by 40 becomes 100 by 40.
    if (size.width() == 0)
        size.setWidth(fallbackSide);
    if (size.height() == 0)
        size.setHeight(fallbackSide);
    const QColor fill = toQColor(c);
    QImage result(size, QImage::Format_RGB32);
    result.fill(fill);
    // A fresh bitmap is black; painting puts the picture over the plain colour instead.
    QImage work(size, QImage::Format_RGB32);
    work.fill(combined_ ? QColor(Qt::black) : fill);
    bool drawn = false;
    {
        QPainter painter(&work);
        drawn = picture_.render(painter, QRect(QPoint(0, 0), picture_.size()));
    }
    if (drawn) {
        // White in the picture inverts to 0 and leaves the fill as it is; black inverts to white
        // and covers it. A channel of 0xC0 inverts to 0x3F and over a fill of 0x80 gives 0xBF.
        if (combined_) {
            work.invertPixels();
            const int words = int(result.sizeInBytes() / 4);
            auto* out = reinterpret_cast<quint32*>(result.bits());
            const auto* in = reinterpret_cast<const quint32*>(work.constBits());
            for (int i = 0; i < words; ++i)
                out[i] |= in[i];
        } else {
            result = work;
        }
    }
    rendered_ = result;
    renderedFor_ = c;
}

void BrandingImage::draw(QPainter& painter, QSize clientSize, Colour c) {
    if (!renderedFor_ || !(*renderedFor_ == c))
        render(c);
    const int width = rendered_.width();
    const int height = rendered_.height();
    if (!tiled_) {
        painter.drawImage(
            QPoint((clientSize.width() - width) / 2, (clientSize.height() - height) / 2),
            rendered_);
        return;
    }
    // The extra column and row cover the remainder: 250 over a width of 100 gives 3 columns, at 0,
    // 100 and 200.
    const int columns = clientSize.width() / width + 1;
    const int rows = clientSize.height() / height + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            painter.drawImage(QPoint(column * width, row * height), rendered_);
    }
}
