// Every caption and label is readable where the program draws it, in the font it draws it
// with, and every outline stays inside its window, clear of the other controls; at every
// screen factor (CMakeLists.txt runs these tests at each), where text is laid out to fractions
// of a unit.
#include "AppFixture.h"
#include "messaging/DeliveryNotice.h"
#include "shell/Controls.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "shell/TextWindow.h"
#include "shell/TipWindow.h"
#include "window/Fonts.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>

#include <optional>
#include <vector>

namespace {

// Every window of the program with controls: the panels, the notice, a viewer, a text window
// and the tip.
class LabelFitTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        for (Panel* panel : everyPanel())
            windows.push_back(panel);
        windows.push_back(main().findFloating(DeliveryNotice::templateId));
        MessageViewer* viewer = openReceivedMessage();
        ASSERT_NE(viewer, nullptr);
        windows.push_back(viewer);
        text = new TextWindow(main(), "terms and conditions");
        text->open();
        windows.push_back(text);
        windows.push_back(&tip);
        pump();
    }
    void TearDown() override {
        if (text)
            text->close();
        AppFixture::TearDown();
    }
    static std::vector<QWidget*> controlsOf(QWidget* window) {
        std::vector<QWidget*> controls;
        for (QObject* child : window->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isWindow())
                controls.push_back(widget);
        }
        return controls;
    }

    std::vector<QWidget*> windows;
    QPointer<TextWindow> text;
    TipWindow tip;
};

// What a control draws as its caption: the text, the font, and the room beside what the
// control draws around it.
struct Caption {
    QString text;
    QFont font;
    int room = 0;
    bool wraps = false;
};

std::optional<Caption> captionOf(const QWidget* control) {
    if (auto* button = qobject_cast<const SkinButton*>(control)) {
        // A button with a picture is given no caption here, so there is no text to measure.
        if (!button->picture().isNull())
            return std::nullopt;
        // Inside its round frame and the frame's inset.
        return Caption{button->windowTitle(),
                       skin::fontFor(skin::colourScheme(button->scheme()).font),
                       button->width() - 10};
    }
    if (auto* box = qobject_cast<const QAbstractButton*>(control))
        return Caption{box->text(), box->font(), box->width() - 20}; // beside the box or dot
    if (auto* label = qobject_cast<const QLabel*>(control))
        return Caption{label->text(), label->font(), label->width(), label->wordWrap()};
    return std::nullopt;
}

} // namespace

TEST_F(LabelFitTest, CaptionsFitWhereTheyAreDrawn) {
    const QFontInfo programFace(skin::programFont());
    EXPECT_EQ(programFace.family(), programFaceName);
    EXPECT_TRUE(programFace.bold());
    int captions = 0;
    for (QWidget* window : windows) {
        for (QWidget* control : controlsOf(window)) {
            const std::optional<Caption> caption = captionOf(control);
            if (!caption || caption->text.isEmpty())
                continue;
            ++captions;
            SCOPED_TRACE(testing::Message() << window->metaObject()->className() << " \""
                                            << caption->text.toStdString() << "\"");
            const QFontMetricsF metrics(caption->font);
            if (caption->wraps) {
                const QRectF needed = metrics.boundingRect(QRectF(0, 0, caption->room, 1000),
                                                           Qt::TextWordWrap, caption->text);
                EXPECT_LE(needed.width(), caption->room);
                EXPECT_LE(needed.height(), control->height());
            } else {
                EXPECT_FALSE(caption->text.contains('\n'));
                EXPECT_LE(metrics.horizontalAdvance(caption->text), caption->room);
                EXPECT_LE(metrics.height(), control->height() + 1);
            }
        }
    }
    EXPECT_GT(captions, 0);
}

TEST_F(LabelFitTest, OutlinesStayInsideTheirWindowAndClearOfOtherControls) {
    // The round outline: 3 pixels out, drawn with a 4-pixel pen.
    auto outline = [](const QWidget* control) {
        return control->geometry().adjusted(-5, -5, 6, 6);
    };
    int outlined = 0;
    for (QWidget* window : windows) {
        const QRect area(QPoint(0, 0), window->size());
        const std::vector<QWidget*> controls = controlsOf(window);
        for (const QWidget* control : controls) {
            if (!controlHasOutline(control))
                continue;
            ++outlined;
            SCOPED_TRACE(testing::Message()
                         << window->metaObject()->className() << " control " << controlId(control));
            const QRect frame = outline(control);
            EXPECT_TRUE(area.contains(frame));
            for (const QWidget* other : controls) {
                if (other == control)
                    continue;
                const QRect near = controlHasOutline(other) ? outline(other) : other->geometry();
                EXPECT_FALSE(frame.intersects(near)) << "and control " << controlId(other);
            }
        }
    }
    EXPECT_GT(outlined, 0) << "no control of any window is outlined";
}
