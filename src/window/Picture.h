#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

// A decoded GIF picture, from the program's resources or from downloaded bytes. Both go
// through the same decoder, so they give the same pixels. A picture that could not be decoded
// is empty and draws nothing.
class Picture {
public:
    // Decoding stops at this many megabytes of pixels: a hostile header cannot make the program
    // allocate gigabytes.
    static constexpr int allocationLimitMb = 32;

    // The GIF resource of that number at the screen's resource scale; false (and empty) when
    // there is none.
    bool loadFromResource(int gifId);
    // False (and empty) for bytes that are not a whole GIF.
    bool loadFromBytes(const QByteArray& bytes);
    void release() { image_ = QImage(); }

    bool isEmpty() const { return image_.isNull(); }
    // Size in units (a 2x resource has twice as many pixels); 0 x 0 when empty.
    QSize size() const { return image_.deviceIndependentSize().toSize(); }
    // Draws the whole picture scaled into target; false when there is nothing to draw.
    bool render(QPainter& painter, const QRect& target) const;
    const QImage& image() const { return image_; }

private:
    QImage image_;
};
