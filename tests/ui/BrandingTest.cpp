#include "BrandingFixture.h"

#include "core/MessageStores.h"
#include "core/XmlNode.h"
#include "messaging/ComposePanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "resources/ResourceFiles.h"
#include "shell/BrandingImage.h"
#include "shell/DynEdit.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "window/Canvas.h"
#include "window/Picture.h"

#include <QFile>
#include <QTest>

#include <fstream>

namespace {

class BrandingTest : public BrandingFixture {};

// The rounds share one running program and build on each other: the blank name can only be seen to
// change nothing because "acme" came just before it.
TEST_F(BrandingTest, TheNameComesWithTheAnswerAndAnAbsentNameBringsBackTheProgramsOwn) {
    struct Case {
        std::vector<std::string> options;
        std::string productName;
    };
    // Longer than the 63 characters the tray tip keeps, while the status text shows all 70.
    const std::string longName(70, 'n');
    const Case cases[] = {
        {{"--app-name", "acme"}, "acme"},
        {{"--blank-app-name", "yes"}, "acme"}, // present but empty: unchanged
        {{"--app-name", ""}, "pelmix"},        // left out
        {{"--app-name", longName}, longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productName);
        brand(c.options);
        logInAndWaitForBranding();
        EXPECT_EQ(main().statusText().productName().str(), c.productName);
        // The status text takes up the name when its timer runs; firing it here saves the wait.
        ASSERT_TRUE(main().fireTimer(TIMER_STATUS_TEXT));
        EXPECT_EQ(main().statusText().text().str(), " " + c.productName);
        EXPECT_EQ(main().trayIcon().tip().str(), c.productName.substr(0, 63));
    }
    EXPECT_EQ(requests("branding.asp").size(), 4u) << "one request per login";
}

TEST_F(BrandingTest, CentredDrawsOnePictureInTheMiddleAndAnythingElseTiles) {
    brandPicture(plainGif(10, 10, red), {"--img-place", "centre", "--img-paint", "paint"});
    logInAndWaitForBranding();
    ASSERT_EQ(image().picture().size(), QSize(10, 10));
    QImage pixels = containerPixels();
    const QPoint middle(pixels.width() / 2, pixels.height() / 2);
    EXPECT_EQ(pixels.pixelColor(middle), red);
    // The picture is 10 pixels wide and so reaches about 5 from the middle; 20 to the left is bare
    // skin.
    EXPECT_EQ(pixels.pixelColor(middle - QPoint(20, 0)), skinColour());
    EXPECT_EQ(pixels.pixelColor(2, 20), skinColour());

    brand({"--img-place", "tile"});
    logInAndWaitForBranding();
    pixels = containerPixels();
    // The picture has a single colour, so each point must be red wherever the tiles meet. The last
    // point is the bottom right pixel, which a tile cut off at the edge still has to cover.
    for (QPoint at :
         {QPoint(2, 20), QPoint(15, 33), middle, QPoint(pixels.width() - 1, pixels.height() - 1)})
        EXPECT_EQ(pixels.pixelColor(at), red) << at.x() << "," << at.y();
}

TEST_F(BrandingTest, CombiningOrsTheInvertedPictureOntoTheSkinAndPaintingCopiesIt) {
    // One pixel high, so finding its two columns at y = 20 also shows that it is repeated
    // downwards from the left edge.
    QImage twoColours(2, 1, QImage::Format_RGB32);
    twoColours.setPixelColor(0, 0, red);
    twoColours.setPixelColor(1, 0, navy);
    const QByteArray gif = gifBytes(twoColours, {red, navy});
    // Works on each channel by itself. Red (255, 51, 51) inverts to (0, 204, 204), so the skin's
    // red channel stays as it is while green and blue gain bits; navy inverts to (255, 255, 127).
    auto combined = [](QColor skin, QColor picture) {
        return QColor(skin.red() | (255 - picture.red()), skin.green() | (255 - picture.green()),
                      skin.blue() | (255 - picture.blue()));
    };

    brandPicture(gif, {"--img-paint", "paint"});
    logInAndWaitForBranding();
    QImage pixels = containerPixels();
    EXPECT_EQ(pixels.pixelColor(0, 20), red);
    EXPECT_EQ(pixels.pixelColor(1, 20), navy);

    brand({"--img-paint", "combine"});
    logInAndWaitForBranding();
    pixels = containerPixels();
    EXPECT_EQ(pixels.pixelColor(0, 20), combined(skinColour(), red));
    EXPECT_EQ(pixels.pixelColor(1, 20), combined(skinColour(), navy));

    // Picking another skin from the colour strip renders the picture again for it.
    PanelContainer* container = main().container(1);
    QTest::mouseClick(container, Qt::LeftButton, {}, QPoint(container->swatchLeft(3) + 5, 4));
    pump();
    // Must hold before the pixels are compared: combined() uses the current skin colour, so with
    // an unchanged skin the old rendering would pass as well.
    ASSERT_EQ(skin::skinColour(), skin::skinChoiceColour(3));
    pixels = containerPixels();
    EXPECT_EQ(pixels.pixelColor(0, 20), combined(skinColour(), red));
    EXPECT_EQ(image().rendered().pixelColor(1, 0), combined(skinColour(), navy));
}

TEST_F(BrandingTest, ADownloadedPictureHasThePixelsOfTheSameResource) {
    brandPicture(resourceBytes(ResourceKind::Gif, 172), {"--img-paint", "paint"});
    logInAndWaitForBranding();
    Picture resource;
    ASSERT_TRUE(resource.loadFromResource(172));
    EXPECT_EQ(image().picture().image(), resource.image());
}

TEST_F(BrandingTest, NoPictureOrOneThatIsNoGifLeavesThePlainSkin) {
    // The empty array stands for no picture at all, the other for a download that succeeds but
    // cannot be decoded.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<html>not here</html>")}) {
        if (bytes.isEmpty())
            brand({"--img", ""});
        else
            brandPicture(bytes, {});
        logInAndWaitForBranding();
        EXPECT_TRUE(image().picture().isEmpty());
        const QImage pixels = containerPixels();
        // A tiled picture would show at the first point and a centred one in the middle, so both
        // are looked at.
        EXPECT_EQ(pixels.pixelColor(2, 20), skinColour());
        EXPECT_EQ(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), skinColour());
    }
}

TEST_F(BrandingTest, TheServicesSignatureShortensEveryMessage) {
    zupd->admin({"set-signature", demo::ann, "Ann K"});
    brand({"--sys-sig-len", "10"});
    logInAndWaitForBranding();
    EXPECT_EQ(main().session().maxMessageLength, 145);

    auto* compose = static_cast<ComposePanel*>(main().findPanel(115));
    compose->edit()->setFocus();
    QTest::keyClicks(compose->edit(), QString(150, 'x'));
    EXPECT_EQ(compose->edit()->toPlainText().size(), 145);

    // A long message from Ben, forwarded: the quote mark and the first 142 characters.
    const std::string benKey = zupd->login(demo::ben, demo::benPassword);
    const std::string text(150, 'w');
    ASSERT_EQ(zupd->post("/app/dsms.asp", sessionOf(demo::ben, benKey) + "&msg=" + text +
                                              "&sci=0&toNRs=" + demo::annNumber)
                  .rc(),
              "0");
    main().postCommand(CMD_POLL_NOW);
    MessageViewer* viewer = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (Window* dialog : WindowApplication::instance()->dialogs()) {
                if (auto* open = qobject_cast<MessageViewer*>(dialog))
                    viewer = open;
            }
            return viewer != nullptr;
        },
        "Ben's message in its viewer"));
    qobject_cast<SkinButton*>(viewer->control(MessageViewer::forwardId))->click();
    pump();
    EXPECT_EQ(main().composeText().str(), ">> " + std::string(142, 'w'));
}

} // namespace
