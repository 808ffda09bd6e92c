/*
 * Checks that Picture decodes GIF bytes or loads a numbered resource, scales when drawn, and is
 * empty after a failed load. Images are built in memory, and results are compared by pixel or by
 * size. The last test covers the branding image, which without a picture is a square in the skin's
 * colour.
 */
#include "GifBytes.h"

#include "shell/BrandingImage.h"
#include "window/Canvas.h"
#include "window/Picture.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

TEST(PictureTest, DecodesAGifToItsOwnPixelsAndRendersItScaled) {
    QImage known(3, 2, QImage::Format_RGB32);
    known.fill(QColor(0, 0, 128));
    // One odd pixel in the bottom right corner betrays a flipped or shifted decode. Drawn at twice
    // the size it covers x 4 to 5 and y 2 to 3, so (5, 3) takes its colour and (3, 1), from source
    // (1, 0), stays blue.
    known.setPixelColor(2, 1, QColor(255, 204, 0));
    Picture picture;
    ASSERT_TRUE(picture.loadFromBytes(gifBytes(known, {QColor(0, 0, 128), QColor(255, 204, 0)})));
    EXPECT_EQ(picture.size(), QSize(3, 2));
    // QImage compares formats too, so the decoded image is converted before the comparison.
    EXPECT_EQ(picture.image().convertToFormat(QImage::Format_RGB32), known);

    QImage target(6, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    EXPECT_TRUE(picture.render(painter, QRect(0, 0, 6, 4)));
    painter.end();
    EXPECT_EQ(target.pixelColor(5, 3), QColor(255, 204, 0));
    EXPECT_EQ(target.pixelColor(3, 1), QColor(0, 0, 128));
}

TEST(PictureTest, AMissingResourceGivesAnEmptyPictureThatDrawsNothing) {
    Picture picture;
    EXPECT_TRUE(picture.loadFromResource(172));
    // The load before this one succeeded, so emptiness afterwards shows that a failure drops the
    // earlier picture.
    EXPECT_FALSE(picture.loadFromResource(999));
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_EQ(picture.size(), QSize(0, 0));
    QImage target(4, 4, QImage::Format_RGB32);
    QPainter painter(&target);
    EXPECT_FALSE(picture.render(painter, QRect(0, 0, 4, 4)));
}

TEST(PictureTest, BytesThatAreNoWholePictureFailAndReleaseTheOldOne) {
    const QByteArray good = plainGif(40, 40, QColor(255, 51, 51));
    // A header that promises 20000 x 20000 pixels, followed by a few codes.
    QByteArray huge = good;
    // Sizes are 16 bits, low byte first: 6 and 8 hold the screen's width and height, 0x30d + 5 and
    // + 7 those of the image block. 0x30d is 13 header bytes plus a colour table of 768.
    for (int at : {6, 8, 0x30d + 5, 0x30d + 7}) {
        huge[at] = char(20000 & 0xff);
        huge[at + 1] = char(20000 >> 8);
    }
    // A comma opens an image block, so this confirms that the offsets above fit the layout
    // plainGif() writes.
    ASSERT_EQ(huge[0x30d], ',');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a picture", QByteArray("<html><body>404</body></html>")},
        {"cut off", good.left(good.size() / 2)},
        {"header only", good.left(13)},
        {"huge", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        ASSERT_TRUE(picture.loadFromBytes(good));
        EXPECT_FALSE(picture.loadFromBytes(c.bytes));
        EXPECT_TRUE(picture.isEmpty());
    }
}

TEST(PictureTest, WithoutAPictureTheBrandingIsAHundredSquarePixelsOfTheSkin) {
    BrandingImage branding;
    const Colour skin{255, 204, 0};
    branding.render(skin);
    ASSERT_EQ(branding.rendered().size(), QSize(100, 100));
    EXPECT_EQ(branding.rendered().pixelColor(0, 0), toQColor(skin));
    EXPECT_EQ(branding.rendered().pixelColor(99, 99), toQColor(skin));
}

} // namespace
