/*
 * Checks that the pictures, icons and sound in the Qt resources can be looked up by kind, number
 * and scale, and that the pictures decode with the expected sizes, transparency and colours.
 * resourcePath gives a ":/" path that QImage and QIcon open directly, resourceBytes gives the
 * content, and both must come back empty for a resource that is not there. Pixel positions are
 * written in units of scale 1 and multiplied by the scale. The tests share nothing but constant
 * tables, so their order does not matter.
 */
#include "ResourceFiles.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Expected {
    ResourceKind kind;
    int id;
};

// A number identifies a resource only together with its kind: 150 is both a bitmap and an icon
// here.
constexpr Expected carried[] = {
    {ResourceKind::Gif, 132},    {ResourceKind::Gif, 133},    {ResourceKind::Gif, 134},
    {ResourceKind::Gif, 135},    {ResourceKind::Gif, 144},    {ResourceKind::Gif, 152},
    {ResourceKind::Gif, 172},    {ResourceKind::Bitmap, 142}, {ResourceKind::Bitmap, 145},
    {ResourceKind::Bitmap, 146}, {ResourceKind::Bitmap, 147}, {ResourceKind::Bitmap, 148},
    {ResourceKind::Bitmap, 149}, {ResourceKind::Bitmap, 150}, {ResourceKind::Bitmap, 159},
    {ResourceKind::Bitmap, 160}, {ResourceKind::Icon, 150},   {ResourceKind::Icon, 155},
    {ResourceKind::Icon, 156},   {ResourceKind::Icon, 157},   {ResourceKind::Icon, 168},
    {ResourceKind::Icon, 169},   {ResourceKind::Wave, 153},
};

// Pictures and icons come at both scales, the sound at one.
constexpr int scales[] = {1, 2};

TEST(ResourceFiles, EveryResourceOfTheProgramIsCarried) {
    for (const Expected& e : carried) {
        for (int scale : scales) {
            if (e.kind == ResourceKind::Wave && scale != 1)
                continue;
            EXPECT_FALSE(resourcePath(e.kind, e.id, scale).isEmpty()) << e.id << "@" << scale;
            EXPECT_FALSE(resourceBytes(e.kind, e.id, scale).isEmpty()) << e.id << "@" << scale;
        }
    }
    // Near misses must find nothing: 150 exists, but not as a Gif, so a lookup that ignored the
    // kind would fail here; 999 is in no kind of the table; the sound has no second scale.
    EXPECT_TRUE(resourcePath(ResourceKind::Gif, 150).isEmpty());
    EXPECT_TRUE(resourceBytes(ResourceKind::Icon, 999).isEmpty());
    EXPECT_TRUE(resourcePath(ResourceKind::Wave, 153, 2).isEmpty());
    EXPECT_EQ(resourcePath(ResourceKind::Gif, 132), ":/gif/132.gif");
    EXPECT_EQ(resourcePath(ResourceKind::Gif, 132, 2), ":/gif/132@2x.gif");
}

TEST(ResourceFiles, PicturesDecodeAtTheirSizes) {
    struct Case {
        ResourceKind kind;
        int id;
        int width, height;
    } cases[] = {
        {ResourceKind::Gif, 132, 14, 14},
        {ResourceKind::Gif, 133, 14, 14},
        {ResourceKind::Gif, 134, 14, 14},
        {ResourceKind::Gif, 135, 14, 14},
        {ResourceKind::Gif, 152, 14, 14},
        {ResourceKind::Gif, 172, 100, 20}, // the logo's click area
        {ResourceKind::Gif, 144, 66, 28},
        {ResourceKind::Bitmap, 145, 12, 10},
    };
    for (const Case& c : cases) {
        for (int scale : scales) {
            QImage image(resourcePath(c.kind, c.id, scale));
            ASSERT_FALSE(image.isNull()) << c.id << "@" << scale;
            // The size grows with the scale: the 100 x 20 picture 172 must be 200 x 40 at scale 2.
            EXPECT_EQ(image.size(), QSize(c.width, c.height) * scale) << c.id << "@" << scale;
        }
    }
}

TEST(ResourceFiles, StatusButtonPicturesLetTheCaptionBandShowThrough) {
    for (int id : {132, 133, 134, 135, 152}) {
        for (int scale : scales) {
            QImage image(resourcePath(ResourceKind::Gif, id, scale));
            // Serves as both x and y of the far corner, which holds because these pictures are
            // square: 13 at scale 1, 27 at scale 2.
            const int last = image.width() - 1;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id << "@" << scale;
            EXPECT_EQ(qAlpha(image.pixel(last, last)), 0) << id << "@" << scale;
        }
    }
}

// The row squares in the colours of the delivery states: left half, right half.
TEST(ResourceFiles, StatusSquaresShowTheirStates) {
    const QColor white(255, 255, 255), grey(128, 128, 128), green(0, 204, 102), red(255, 51, 51);
    struct Case {
        int id;
        QColor left, right;
    } cases[] = {
        {160, white, white}, {147, grey, grey}, {150, green, green}, {146, red, red},
        {148, green, grey},  {149, green, red}, {159, grey, red},    {142, white, white},
    };
    for (const Case& c : cases) {
        for (int s : scales) {
            QImage image(resourcePath(ResourceKind::Bitmap, c.id, s));
            // Stops the test on a wrong size, since the positions read below assume 13 x 12 units.
            ASSERT_EQ(image.size(), QSize(13, 12) * s) << c.id << "@" << s;
            EXPECT_EQ(QColor(image.pixel(2 * s, 2 * s)), c.left) << c.id << "@" << s;
            EXPECT_EQ(QColor(image.pixel(10 * s, 9 * s)), c.right) << c.id << "@" << s;
            // The frame and the split between two halves, as wide as a unit.
            std::vector<int> black = {0, s - 1};
            // A square of one colour has no split to look for. Otherwise the split is unit column
            // 6, and both its edges are read: pixel columns 12 and 13 at scale 2, column 6 twice
            // at scale 1.
            if (c.left != c.right)
                black.insert(black.end(), {6 * s, 7 * s - 1});
            for (int x : black)
                EXPECT_EQ(QColor(image.pixel(x, 5 * s)), QColor(0, 0, 0))
                    << c.id << "@" << s << " x " << x;
        }
    }
    // The selected mark carries its check in black where the plain white square has none.
    for (int s : scales) {
        // The samples above find 142 white at (2, 2) and (10, 9), so the check mark needs a
        // reading of its own.
        QImage checked(resourcePath(ResourceKind::Bitmap, 142, s));
        EXPECT_LT(qGray(checked.pixel(5 * s, 8 * s)), 100) << s;
    }
}

TEST(ResourceFiles, IconsOfferTraySizes) {
    for (int id : {150, 155, 156, 157, 168, 169}) {
        QIcon icon(resourcePath(ResourceKind::Icon, id));
        // QIcon may return a smaller pixmap than asked for, so the size is compared too.
        QImage small = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(small.isNull()) << id;
        EXPECT_EQ(small.size(), QSize(16, 16)) << id;
        EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0) << id;   // rounded corner
        EXPECT_EQ(qAlpha(small.pixel(8, 8)), 255) << id; // solid middle
        EXPECT_FALSE(icon.pixmap(48, 48).isNull()) << id;
    }
}

} // namespace
