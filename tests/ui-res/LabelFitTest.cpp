// Every caption and label of the templates is readable in the program font at its place.
#include "DialogTemplate.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Base units 6 x 13, to the nearest pixel.
QRect pixels(const ControlTemplate& c) {
    auto x = [](int units) { return (units * 6 + 2) / 4; };
    auto y = [](int units) { return (units * 13 + 4) / 8; };
    return QRect(x(c.x), y(c.y), x(c.width), y(c.height));
}

// The program font: bold Liberation Sans whose cell is 16 pixels high.
QFont programFont() {
    QFont font("Liberation Sans");
    font.setBold(true);
    int size = 16;
    do {
        font.setPixelSize(size--);
    } while (QFontMetrics(font).height() > 16 && size > 1);
    return font;
}

// Room a control kind keeps for itself beside its text, in pixels.
int horizontalMargin(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::LinkButton:
    case ControlKind::BusyButton:
        return 10; // round frame and its inset
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        return 20; // the box or the dot
    default:
        return 0;
    }
}

bool isCaptioned(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::LinkButton:
    case ControlKind::BusyButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Static:
        return true;
    default:
        return false;
    }
}

TEST(LabelFit, FontIsTheProgramFont) {
    QFontInfo info(programFont());
    EXPECT_EQ(info.family(), "Liberation Sans");
    EXPECT_TRUE(info.bold());
}

TEST(LabelFit, CaptionsFitTheirControls) {
    const QFont font = programFont();
    const QFontMetrics metrics(font);
    for (const DialogTemplate& t : allDialogTemplates()) {
        for (const ControlTemplate& c : t.controls) {
            if (!isCaptioned(c.kind) || !*c.text)
                continue;
            const QString text = QString::fromUtf8(c.text);
            const QRect box = pixels(c);
            const int room = box.width() - horizontalMargin(c.kind);
            if (c.style & ControlStyle::MultiLine) {
                QRect needed =
                    metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text);
                EXPECT_LE(needed.width(), room) << t.id << " \"" << c.text << "\"";
                EXPECT_LE(needed.height(), box.height()) << t.id << " \"" << c.text << "\"";
            } else {
                EXPECT_FALSE(text.contains('\n')) << t.id << " \"" << c.text << "\"";
                EXPECT_LE(metrics.horizontalAdvance(text), room) << t.id << " \"" << c.text << "\"";
                EXPECT_LE(metrics.height(), box.height() + 1) << t.id << " \"" << c.text << "\"";
            }
        }
    }
}

} // namespace
