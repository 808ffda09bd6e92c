/*
 * Renders message viewers, the delivery notice and the tip window into images, compares chosen
 * pixels with the colours the skin or the sender asks for, and checks that East Asian text finds
 * real glyphs. Viewers come about as they do for received messages: parsed XML goes into the
 * message stores, and the stored node is handed to the message windows. The skin colour is shared
 * by the whole process, so it is reset on both sides of each test.
 */
#include "AppFixture.h"
#include "core/MessageStores.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "shell/DynEdit.h"
#include "shell/PanelContainer.h"
#include "shell/Skin.h"
#include "shell/TipWindow.h"
#include "window/Canvas.h"

#include <QCheckBox>
#include <QGlyphRun>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>

namespace {

// What the viewer, the notice and the tip look like, read from what they draw.
class DrawingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        skin::reset();
    }
    void TearDown() override {
        AppFixture::TearDown();
        skin::reset();
    }
    // An empty sci leaves the attribute out instead of writing an empty one, so the viewer takes
    // the skin's colour. The text goes into the XML unescaped, so it must not hold characters such
    // as < or &.
    MessageViewer& openViewer(const std::string& sci, const std::string& text = "hi") {
        XmlNode answer;
        String mo(std::string("<MO><Message msisdn=\"27821110002\" mdt=\"2002-03-04 14:05:33\" "
                              "msgID=\"9\"") +
                  (sci.empty() ? std::string() : " sci=\"" + sci + "\"") + ">" + text +
                  "</Message></MO>");
        EXPECT_TRUE(answer.parse(mo));
        XmlNode& message =
            main().messageWindows().messageStores().addIncoming(*answer.find("Message"));
        main().messageWindows().openViewer(message);
        pump();
        // The viewer just opened is taken to be the last in the list, which holds as long as
        // openViewers keeps the order of opening.
        return *openViewers().back();
    }
    // The point is used as an image coordinate, so it matches the widget's own coordinates only at
    // a device pixel ratio of 1.
    static QColor pixel(QWidget* widget, QPoint at) {
        return widget->grab().toImage().pixelColor(at);
    }
    // The colours a person sees in a viewer: its face, its text box and its check box.
    static std::vector<QColor> viewerColours(MessageViewer& viewer) {
        auto* edit = qobject_cast<DynEdit*>(viewer.control(MessageViewer::textId));
        auto* check = qobject_cast<QCheckBox*>(viewer.control(MessageViewer::eraseOnReplyId));
        // The check box widget also covers its label, so the style is asked where the square
        // itself lies.
        QStyleOptionButton option;
        option.initFrom(check);
        const QRect box =
            check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
        return {pixel(&viewer, QPoint(viewer.width() - 3, viewer.height() - 3)),
                pixel(edit, QPoint(edit->width() - 2, edit->height() - 2)),
                pixel(check, box.center())};
    }
    // Clicks halfway between the left edges of this swatch and the next, because the edge itself
    // is outline and picks nothing.
    void pickFromStrip(int choice) {
        PanelContainer* strip = main().container(1);
        click(strip, QPoint((strip->swatchLeft(choice) + strip->swatchLeft(choice + 1)) / 2, 4));
        pump();
    }
};

} // namespace

TEST_F(DrawingTest, ViewerDrawsItselfAndItsControlsInTheSenderColour) {
    // Choices 8 and 9 are expected as fixed black and grey. Without sci the viewer follows the
    // skin, which stands at choice 7 after a reset.
    struct Case {
        std::string sci;
        Colour expected;
    } cases[] = {
        {"3", skin::skinChoiceColour(3)},
        {"8", Colour{0, 0, 0}},
        {"9", Colour{160, 160, 160}},
        {"", skin::skinChoiceColour(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sci " + c.sci);
        MessageViewer& viewer = openViewer(c.sci);
        EXPECT_EQ(viewer.viewerColour(), c.expected);
        for (const QColor& seen : viewerColours(viewer))
            EXPECT_EQ(seen, toQColor(c.expected));
        viewer.close();
        pump();
    }
}

TEST_F(DrawingTest, AColourFromTheStripReachesViewersAndTheTip) {
    // Both viewers are open before the colour is picked, so the test covers the recolouring of
    // existing windows and not just the colour at opening.
    MessageViewer& following = openViewer("");
    MessageViewer& fixed = openViewer("3");
    TipWindow tip;
    tip.showTip(100, 100, 300, "hello");
    pickFromStrip(1);
    // If the click missed its swatch, the test stops here instead of reporting wrong colours
    // further down.
    ASSERT_EQ(skin::skinColour(), skin::skinChoiceColour(1));
    for (const QColor& seen : viewerColours(following))
        EXPECT_EQ(seen, toQColor(skin::skinChoiceColour(1)));
    for (const QColor& seen : viewerColours(fixed))
        EXPECT_EQ(seen, toQColor(skin::skinChoiceColour(3)));
    tip.showTip(100, 100, 300, "hello");
    EXPECT_EQ(pixel(&tip, QPoint(tip.width() - 12, tip.height() / 2)),
              toQColor(skin::skinChoiceColour(1)));
}

TEST_F(DrawingTest, NoticeAndViewerDrawThroughThePalette) {
    // A colour picked off a picture: near white, drawn as the palette's white.
    skin::setSkinColour(Colour{250, 251, 249});
    MessageViewer& viewer = openViewer("");
    for (const QColor& seen : viewerColours(viewer))
        EXPECT_EQ(seen, QColor(255, 255, 255));

    XmlNode outbox;
    String sent("<Response><Message mdt=\"1\"><Recipient msisdn=\"27821110002\" msgID=\"1\"/>"
                "hello</Message></Response>");
    ASSERT_TRUE(outbox.parse(sent));
    MessageStores& stores = main().messageWindows().messageStores();
    stores.replaceOutbox(outbox);
    XmlNode reports;
    // The report names msgID 1, the recipient's in the outbox above, so the outbox has to be in
    // the stores before the reports are applied.
    String report("<MT><Report msgID=\"1\" mdt=\"\"><smsStatus status=\"0\"/></Report></MT>");
    ASSERT_TRUE(reports.parse(report));
    stores.applyDeliveryReports(*reports.find("MT"));
    // The message is only queued, so the notice can be looked up after the pump and not before.
    main().post(MSG_SHOW_FLOATING, DeliveryNotice::templateId, 0);
    pump();
    auto* notice = qobject_cast<DeliveryNotice*>(main().findFloating(DeliveryNotice::templateId));
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->noticeShown());
    // One grab serves all the samples. Columns count from 0, so a notice 200 wide has its frame in
    // columns 0 and 199, while column 5 already lies on the face.
    const QImage shot = notice->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, notice->rect().height() / 2), QColor(255, 255, 255));
    // The black frame runs to the last column and row; nothing of the skin shows outside it.
    EXPECT_EQ(shot.pixelColor(notice->rect().width() - 1, notice->rect().height() / 2),
              QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(notice->rect().width() / 2, notice->rect().height() - 1),
              QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(0, notice->rect().height() / 2), QColor(0, 0, 0));
}

TEST_F(DrawingTest, ReceivedChineseJapaneseAndKoreanDrawGlyphsNotBoxes) {
    for (const char* text : {"你好", "こんにちは", "안녕하세요"}) {
        SCOPED_TRACE(text);
        MessageViewer& viewer = openViewer("", text);
        auto* edit = qobject_cast<DynEdit*>(viewer.control(MessageViewer::textId));
        ASSERT_NE(edit, nullptr);
        // The text is laid out again in the edit's own font to get at the glyph numbers. The
        // machine needs fonts that cover these scripts.
        QTextLayout layout(edit->text(), edit->font());
        layout.beginLayout();
        // No width is set, so this single line takes the whole text.
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes()) {
                // Glyph 0 is the font's box for a character it does not have.
                EXPECT_NE(glyph, 0u);
                ++glyphs;
            }
        }
        // With no glyph runs the loop above would pass without checking anything. The first text
        // has 2 characters, so at least 2 glyphs must have been seen.
        EXPECT_GE(glyphs, int(edit->text().size()));
        viewer.close();
        pump();
    }
}
