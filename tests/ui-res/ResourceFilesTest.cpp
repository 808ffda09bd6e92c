/*
 * Looks up the program's embedded pictures, icons and sound by kind and number, and checks what
 * comes back. The first test walks the carried table and asks for a path and bytes for each entry;
 * the later ones open the path as an image or icon and compare sizes, transparency and colours at
 * sample pixels. The tests share no state and can run in any order.
 */
#include "ResourceFiles.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct Expected {
    ResourceKind kind;
    int id;
};

// A resource is identified by kind and number together: 150 stands here both as a bitmap and as an
// icon.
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

TEST(ResourceFiles, EveryResourceOfTheProgramIsCarried) {
    for (const Expected& e : carried) {
        EXPECT_FALSE(resourcePath(e.kind, e.id).isEmpty()) << e.id;
        EXPECT_FALSE(resourceBytes(e.kind, e.id).isEmpty()) << e.id;
    }
    // A number known under other kinds must not be found under this one, and a lookup that finds
    // nothing answers with an empty path or empty bytes.
    EXPECT_TRUE(resourcePath(ResourceKind::Gif, 150).isEmpty());
    EXPECT_TRUE(resourceBytes(ResourceKind::Icon, 999).isEmpty());
    EXPECT_EQ(resourcePath(ResourceKind::Gif, 132), ":/gif/132.gif");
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
        QImage image(resourcePath(c.kind, c.id));
        // A picture that does not load ends the whole test, so the cases after it are not tried.
        ASSERT_FALSE(image.isNull()) << c.id;
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.id;
    }
}

TEST(ResourceFiles, StatusButtonPicturesLetTheCaptionBandShowThrough) {
    // These pictures are 14 x 14, so (0, 0) and (13, 13) are opposite corners, and both must have
    // alpha 0.
    for (int id : {132, 133, 134, 135, 152}) {
        QImage image(resourcePath(ResourceKind::Gif, id));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << id;
        EXPECT_EQ(qAlpha(image.pixel(13, 13)), 0) << id;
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
        QImage image(resourcePath(ResourceKind::Bitmap, c.id));
        // The size is asserted first because the pixel reads below are valid only inside a 13 x 12
        // picture.
        ASSERT_EQ(image.size(), QSize(13, 12)) << c.id;
        // (2, 2) lies in the left half near the top and (10, 9) in the right half near the bottom,
        // so a two-coloured square such as 148 gives green, then grey.
        EXPECT_EQ(QColor(image.pixel(2, 2)), c.left) << c.id;
        EXPECT_EQ(QColor(image.pixel(10, 9)), c.right) << c.id;
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 0)) << c.id; // the frame
    }
    // The selected mark carries its check in black where the plain white square has none.
    QImage checked(resourcePath(ResourceKind::Bitmap, 142));
    // qGray runs from 0 for black to 255 for white; the limit of 100 accepts a dark pixel that is
    // not pure black.
    EXPECT_LT(qGray(checked.pixel(5, 8)), 100);
}

TEST(ResourceFiles, IconsOfferTraySizes) {
    for (int id : {150, 155, 156, 157, 168, 169}) {
        QIcon icon(resourcePath(ResourceKind::Icon, id));
        QImage small = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(small.isNull()) << id;
        // QIcon does not enlarge a picture that is too small, so getting the full 16 x 16 shows
        // that the icon has one at least that large.
        EXPECT_EQ(small.size(), QSize(16, 16)) << id;
        EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0) << id;   // rounded corner
        EXPECT_EQ(qAlpha(small.pixel(8, 8)), 255) << id; // solid middle
        EXPECT_FALSE(icon.pixmap(48, 48).isNull()) << id;
    }
}

} // namespace
