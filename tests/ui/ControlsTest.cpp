/*
 * Checks the skin functions, font and dialog unit arithmetic, the custom controls and the message
 * window by driving them directly and comparing exact results. The control tests put a control on
 * a recording parent, feed it mouse events or timer ticks, and then read the messages the parent
 * got, the control's own state, or pixels of a grabbed image. Posted messages reach the parent
 * only when the event queue is pumped, so the expected lists show sent messages ahead of posted
 * ones. The skin keeps its colour and cascade position between calls, so tests that depend on them
 * reset it first.
 */
#include "Doubles.h"

#include "shell/BusyButton.h"
#include "shell/CharacterLimit.h"
#include "shell/DynEdit.h"
#include "shell/Messages.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "shell/SkinList.h"
#include "window/Canvas.h"
#include "window/DialogUnits.h"
#include "window/Fonts.h"
#include "window/Palette.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A control on a recording parent, as a panel would hold it.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        // The skin's state outlives a single test, so a colour set elsewhere would otherwise
        // change the pixels compared here.
        skin::reset();
        parent.resize(300, 300);
    }
    // Pumps first, because hover messages are posted and would otherwise still be queued. The list
    // is a copy of everything since the fixture was built; nothing clears it between calls.
    std::vector<RecordingWindow::Message> received() {
        pump();
        return parent.messages;
    }
    // Controls are locals of the test bodies, so they are destroyed before this parent and it
    // never deletes them a second time.
    RecordingWindow parent;
};

} // namespace

TEST(SkinTest, SkinColourIndexIsExact) {
    skin::reset();
    EXPECT_EQ(skin::skinColourIndex(skin::skinColour()), 7);
    EXPECT_EQ(skin::skinColour(), (Colour{160, 160, 160}));
    for (int i = 0; i < skinChoiceCount; ++i)
        EXPECT_EQ(skin::skinColourIndex(skin::skinChoiceColour(i)), i);
    // A colour that is not one of the choices gives -1, however close it is to one of them.
    EXPECT_EQ(skin::skinColourIndex(Colour{250, 252, 251}), -1);
}

TEST(SkinTest, ANearWhiteSkinKeepsItsValueButDrawsWhite) {
    const Colour nearWhite{250, 252, 251};
    // The setter returns the colour it replaces, here choice 7, the one reset() leaves in place.
    const Colour previous = skin::setSkinColour(nearWhite);
    EXPECT_EQ(previous, skin::skinChoiceColour(7));
    EXPECT_EQ(skin::skinColour(), nearWhite);
    QImage image(4, 4, QImage::Format_RGB32);
    {
        // The inner scope ends the canvas, and with it the painting, before the image's pixels are
        // read.
        Canvas canvas(&image);
        canvas.fill(image.rect(), skin::skinColour());
    }
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 255));
    // Black only reads.
    EXPECT_EQ(skin::setSkinColour(Colour{}), nearWhite);
    // The call with black returned the current colour and left it alone, so black cannot be set
    // this way.
    EXPECT_EQ(skin::skinColour(), nearWhite);
    // Puts the default back so that the near-white colour does not reach later tests.
    skin::reset();
}

TEST(SkinTest, PaletteMapsToTheNearestEntry) {
    EXPECT_EQ(Palette::nearestIndex(Colour{125, 125, 125}), 1);
    EXPECT_EQ(Palette::nearestIndex(Colour{10, 10, 10}), 0);
    EXPECT_EQ(Palette::nearestIndex(Colour{50, 200, 250}), 7);
}

TEST(SkinTest, TextWindowsCascadeAndStartOver) {
    skin::reset();
    // Each step adds 12 across and 24 down. After seven positions, the last at 108, 216, the
    // eighth call is back at 36, 72.
    const QPoint expected[] = {{36, 72},  {48, 96},  {60, 120},  {72, 144},
                               {84, 168}, {96, 192}, {108, 216}, {36, 72}};
    for (const QPoint& position : expected)
        EXPECT_EQ(skin::nextCascadePosition(), position);
}

TEST(SkinTest, FontsHaveTheirCellHeight) {
    // The height asked for is that of the whole cell, ascent and descent together, not the font's
    // pixel size, so the metrics may not exceed it.
    for (int height : {13, 14, 16, 24, 30})
        EXPECT_LE(QFontMetrics(skin::fontFor({height, true, false})).height(), height);
    EXPECT_GE(QFontMetrics(skin::programFont()).height(), 15);
    EXPECT_EQ(skin::programFont().family(), "Liberation Sans");
}

TEST(SkinTest, FontsTakeTheLargestSizeWhoseCellFits) {
    // Tries each height with the four mixes of bold and underline, since a size that fits in one
    // style need not fit in another.
    for (int height = 1; height <= 60; ++height) {
        for (const bool bold : {false, true}) {
            for (const bool underline : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << height << " px, bold " << bold << ", underline " << underline);
                QFont font = makeFont({height, bold, underline});
                const int size = font.pixelSize();
                // Only where no size fits is the smallest one taken.
                if (size > 1) {
                    EXPECT_LE(QFontMetrics(font).height(), height);
                }
                EXPECT_LE(size, height);
                // The next size up must overflow the cell, which proves that the chosen one is the
                // largest. A size equal to the height is already at its upper bound, so it has no
                // next size to try.
                if (size < height) {
                    font.setPixelSize(size + 1);
                    EXPECT_GT(QFontMetrics(font).height(), height);
                }
            }
        }
    }
}

TEST(SkinTest, DialogUnitsUseBaseUnitsSixByThirteen) {
    // Across, a unit is 6/4 pixel: 168 * 6 / 4 = 252. Down, it is 13/8 pixel: 152 * 13 / 8 = 247.
    // One unit across is 1.5 pixels and comes out as 2, so the result is not simply cut off.
    EXPECT_EQ(dialogToPixelsX(168), 252);
    EXPECT_EQ(dialogToPixelsY(152), 247);
    EXPECT_EQ(dialogToPixelsX(1), 2);
    EXPECT_EQ(dialogToPixelsY(8), 13);
}

TEST_F(ControlsTest, DynEditPicksTheLargestFontThatFits) {
    DynEdit edit(&parent, 1007, false);
    edit.setGeometry(0, 0, 200, 130);
    // Empty text fits at any size, so the edit takes the top step of the font ladder, index 11
    // with height 30. A result of zero or more goes with text that fits.
    EXPECT_GE(edit.setTextByCode(QString()), 0);
    EXPECT_EQ(edit.fontIndex(), 11);
    EXPECT_EQ(skin::ladderHeight(edit.fontIndex()), 30);

    edit.setTextByCode(QString(120, QLatin1Char('w')));
    const int middle = edit.fontIndex();
    // The exact step depends on how the font lays out 120 letters, so only the two ends of the
    // ladder are ruled out.
    EXPECT_LT(middle, 11);
    EXPECT_GT(middle, 0);

    // 400 letters are too many even for the smallest step: the index stops at 0 and the negative
    // result reports the overflow. The text is still taken whole, with the caret at its end.
    const int result = edit.setTextByCode(QString(400, QLatin1Char('w')));
    EXPECT_EQ(edit.fontIndex(), 0);
    EXPECT_LT(result, 0);
    EXPECT_TRUE(edit.document()->isModified());
    EXPECT_EQ(edit.textCursor().position(), 400);
}

TEST_F(ControlsTest, DynEditTakesTheMessageLengthLimit) {
    DynEdit edit(&parent, 1007, false);
    edit.setGeometry(0, 0, 200, 130);
    edit.setTextLimit(10);
    // The limit holds for text set by code as well as for typing: of 13 characters the first 10
    // stay.
    edit.setTextByCode(QStringLiteral("0123456789abc"));
    EXPECT_EQ(edit.text(), "0123456789");
}

// Both kinds of edit hold at most their limit in characters, whatever each takes in bytes or in
// UTF-16 units: a full edit takes nothing more, a paste takes what fits where it goes, and the
// caret ends after what went in.
TEST_F(ControlsTest, EditsLimitTheirTextInCharacters) {
    struct Case {
        const char* what;
        QString start;
        int from, to; // the selection pasted over, in characters
        QString pasted;
        QString want;
        int caret; // in characters
    };
    // These characters take 1, 2, 3 and 4 bytes in UTF-8, and the last one takes two UTF-16 units.
    // A limit counted in bytes or units would pass for the first and fail further on.
    for (const QString& c : {QStringLiteral("x"), QStringLiteral("\u00e9"),
                             QStringLiteral("\u20ac"), QStringLiteral("\U0001F600")}) {
        const auto times = [&c](int n) { return c.repeated(n); };
        // In the paste over a selection, five characters lose the two selected and leave room for
        // two, so "xyz" goes in as "xy" and the caret stands at 1 + 2 = 3. Between two letters
        // there is room for three of the nine, and the "b" behind the caret is kept.
        const Case cases[] = {
            {"a paste into an empty edit", "", 0, 0, times(7), times(5), 5},
            {"a key into a full edit", times(5), 2, 2, "x", times(5), 2},
            {"a paste over a selection", times(5), 1, 3, "xyz", c + "xy" + times(2), 3},
            {"a paste between two letters", "ab", 1, 1, times(9), "a" + times(3) + "b", 4},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what + (" of " + c.toStdString()));
            // Qt counts positions in UTF-16 units while the cases count characters. Two characters
            // are 2 units for "x" but 4 for the last character tried.
            const auto units = [](const QString& text, int characters) {
                return int(leftCharacters(text, characters).size());
            };
            QLineEdit line(&parent);
            limitCharacters(&line, 5);
            line.setText(k.start);
            // The second argument is a length, not an end position. When from equals to it is 0,
            // and the call only places the caret.
            line.setSelection(units(k.start, k.from),
                              units(k.start, k.to) - units(k.start, k.from));
            line.insert(k.pasted);
            EXPECT_EQ(line.text(), k.want);
            EXPECT_EQ(line.cursorPosition(), units(k.want, k.caret));

            DynEdit dyn(&parent, 1007, false);
            dyn.setTextLimit(5);
            dyn.setTextByCode(k.start);
            QTextCursor cursor = dyn.textCursor();
            cursor.setPosition(units(k.start, k.from));
            cursor.setPosition(units(k.start, k.to), QTextCursor::KeepAnchor);
            // textCursor() hands out a copy, so the selection made on it counts only once it is
            // set back.
            dyn.setTextCursor(cursor);
            dyn.insertPlainText(k.pasted);
            EXPECT_EQ(dyn.text(), k.want);
            EXPECT_EQ(dyn.textCursor().position(), units(k.want, k.caret));
        }
    }
}

TEST_F(ControlsTest, BusyButtonAnimatesItsCaptionAndKeepsThePhase) {
    BusyButton button(&parent, 1032, QStringLiteral("sms"));
    button.setCaption(QStringLiteral("sending"));
    button.setBusy();
    EXPECT_FALSE(button.isEnabled());
    // The first tick comes after 100 ms so that the caption changes soon after the click; from
    // then on the period is 1000 ms.
    EXPECT_EQ(button.timerPeriod(BusyButton::animationTimer), 100);
    // The dots grow to three, shrink to none and start again, a cycle of six captions. The seventh
    // tick therefore shows the first caption once more.
    const char* expected[] = {".sending.", "..sending..", "...sending...", "..sending..",
                              ".sending.", "sending",     ".sending."};
    for (const char* caption : expected) {
        button.fireTimer(BusyButton::animationTimer);
        EXPECT_EQ(button.windowTitle(), caption);
        EXPECT_EQ(button.timerPeriod(BusyButton::animationTimer), 1000);
    }
    button.clearBusy();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.timerArmed(BusyButton::animationTimer));
    EXPECT_EQ(button.windowTitle(), "sending");
    button.setBusy();
    button.fireTimer(BusyButton::animationTimer);
    // Seven ticks of a six-step cycle leave the phase at 1. It survives clearBusy() and setBusy(),
    // so the next tick makes it 2; a phase started afresh would be 1 here.
    EXPECT_EQ(button.phase(), 2);
}

TEST_F(ControlsTest, MovingFromOneButtonToTheNextLeavesBeforeEntering) {
    SkinButton first(&parent, 1026, QStringLiteral("ok"), 2);
    SkinButton second(&parent, 1027, QStringLiteral("back"), 2);
    first.setGeometry(0, 0, 50, 20);
    second.setGeometry(50, 0, 50, 20);
    mouse(&first, QEvent::MouseMove, QPoint(10, 10));
    // The hovered button still hears the move that takes the pointer off it.
    mouse(&first, QEvent::MouseMove, QPoint(55, 10));
    // Positions are relative to the widget. The second button begins at x 50, so its 5 is the same
    // place as 55 on the first.
    mouse(&second, QEvent::MouseMove, QPoint(5, 10));
    const std::vector<RecordingWindow::Message> expected = {
        {MSG_CTRL_ENTER, 1026, 1}, {MSG_CTRL_LEAVE, 1026, 0}, {MSG_CTRL_ENTER, 1027, 1}};
    EXPECT_EQ(received(), expected);
}

TEST_F(ControlsTest, AClickSendsTheCommandAndEndsTheHover) {
    SkinButton button(&parent, 1026, QStringLiteral("ok"), 2);
    button.setGeometry(0, 0, 50, 20);
    mouse(&button, QEvent::MouseMove, QPoint(10, 10));
    click(&button, QPoint(10, 10));
    click(&button, QPoint(10, 10), Qt::RightButton);
    // The command comes first although the pointer entered earlier: it is sent at once, while the
    // others are posted and wait for the pump. The right button reports down and up but gives no
    // command.
    const std::vector<RecordingWindow::Message> expected = {{MSG_COMMAND, 1026, 0},
                                                            {MSG_CTRL_ENTER, 1026, 1},
                                                            {MSG_CTRL_LEAVE, 1026, 0},
                                                            {MSG_CTRL_RDOWN, 1026, 0},
                                                            {MSG_CTRL_RUP, 1026, 0}};
    EXPECT_EQ(received(), expected);
}

TEST_F(ControlsTest, ButtonsPaintTheirScheme) {
    SkinButton button(&parent, 1026, QStringLiteral("ok"), 2);
    button.setGeometry(0, 0, 60, 24);
    const QImage idle = button.grab().toImage();
    // Scheme 2: skin frame around, a black face.
    EXPECT_EQ(idle.pixelColor(0, 0), toQColor(skin::skinColour()));
    EXPECT_EQ(idle.pixelColor(10, 12), QColor(0, 0, 0));
    // There is no release, so the button is still held down when it is grabbed and its face is
    // grey instead of black.
    mouse(&button, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    const QImage pressed = button.grab().toImage();
    EXPECT_EQ(pressed.pixelColor(10, 12), QColor(128, 128, 128));
}

TEST_F(ControlsTest, ListReportsActivationMenuAndHover) {
    SkinList list(&parent, 1010, false, false, false);
    list.setGeometry(0, 0, 200, 100);
    // The pointer reaches an item view through its viewport.
    list.addItem(QStringLiteral("ann\t0777"), 0);
    // The number is the row's data. It comes back as the last value of MSG_LIST_ACTIVATE, and 0
    // marks a row with nothing to activate.
    list.addItem(QStringLiteral("bob\t0778"), 42);
    list.setColumns({100});
    const QPoint second = list.visualItemRect(list.item(1)).center();
    mouse(list.viewport(), QEvent::MouseMove, second);
    // Hovering alone makes the row current, without a click.
    EXPECT_EQ(list.currentRow(), 1);
    mouse(list.viewport(), QEvent::MouseButtonDblClick, second, Qt::LeftButton);
    mouse(list.viewport(), QEvent::MouseButtonRelease, second, Qt::RightButton);
    // Double-clicking a row without data activates nothing.
    const QPoint first = list.visualItemRect(list.item(0)).center();
    // The pointer changes rows but stays on the list, so this adds a second MSG_LIST_HOVER and no
    // second MSG_CTRL_ENTER.
    mouse(list.viewport(), QEvent::MouseMove, first);
    mouse(list.viewport(), QEvent::MouseButtonDblClick, first, Qt::LeftButton);
    // Activation is sent, so it arrives ahead of the posted hover messages.
    const std::vector<RecordingWindow::Message> expected = {
        {MSG_LIST_ACTIVATE, 1010, 42}, {MSG_LIST_HOVER, 0, 0},          {MSG_CTRL_ENTER, 1010, 1},
        {MSG_CTRL_RUP, 1010, 0},       {MSG_COMMAND, CMD_LIST_MENU, 0}, {MSG_LIST_HOVER, 0, 0}};
    EXPECT_EQ(received(), expected);
}

TEST_F(ControlsTest, ListDrawsTheHoverRowGrey) {
    SkinList list(&parent, 1010, false, false, false);
    list.setGeometry(0, 0, 200, 100);
    list.addItem(QStringLiteral("ann"), 1);
    list.addItem(QStringLiteral("bob"), 2);
    const QRect row = list.visualItemRect(list.item(1));
    mouse(list.viewport(), QEvent::MouseMove, row.center());
    const QImage image = list.grab().toImage();
    // Sampled close to the row's right edge, well past the short names, so that the background is
    // read and not a letter.
    EXPECT_EQ(image.pixelColor(row.right() - 2, row.center().y()), QColor(128, 128, 128));
    const QRect other = list.visualItemRect(list.item(0));
    EXPECT_EQ(image.pixelColor(other.right() - 2, other.center().y()),
              toQColor(skin::skinColour()));
}

TEST(WindowTest, PostsFromOtherThreadsArriveInOrderOnTheWindowsThread) {
    RecordingWindow window;
    MessageTarget* target = &window;
    std::thread worker([target] {
        for (int i = 0; i < 50; ++i)
            target->post(MSG_REQUEST_COUNT, i, 0);
    });
    // The worker has finished before the first pump, so the 50 messages are all queued by then and
    // are handled on this thread. Each carries its number, which shows the order.
    worker.join();
    pump();
    // Stops the test on a wrong count, since the loop below indexes 50 entries.
    ASSERT_EQ(window.messages.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(std::get<1>(window.messages[i]), i);
}

TEST(WindowTest, TimersAreKeptById) {
    RecordingWindow window;
    EXPECT_FALSE(window.fireTimer(3));
    window.setTimer(3, 250);
    window.setTimer(4, 1000);
    EXPECT_TRUE(window.timerArmed(3));
    EXPECT_EQ(window.timerPeriod(3), 250);
    // Setting a timer under an id already in use replaces its period. Killing it leaves other ids
    // armed, and an id without a timer has period 0.
    window.setTimer(3, 500);
    EXPECT_EQ(window.timerPeriod(3), 500);
    window.killTimer(3);
    EXPECT_FALSE(window.timerArmed(3));
    EXPECT_EQ(window.timerPeriod(3), 0);
    EXPECT_TRUE(window.timerArmed(4));
}

TEST_F(ControlsTest, LinkUnderlineBreaksAroundDescenders) {
    struct Case {
        const char* caption;
        bool descenders;
    } cases[] = {{"register new", true}, {"mail my password", true}, {"about", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SkinButton link(&parent, 1027, c.caption, 3);
        link.setGeometry(0, 0, 150, 22);
        const QImage shot = link.grab().toImage();
        const QColor ink = toQColor(skin::black());
        // The underline is the lowest row where the text colour runs furthest.
        int underline = -1;
        int longest = 0;
        for (int y = shot.height() / 2; y < shot.height(); ++y) {
            int count = 0;
            for (int x = 4; x < shot.width() - 4; ++x)
                count += shot.pixelColor(x, y) == ink;
            // On a tie the later row wins, so of two equally long rows the lower one counts as the
            // underline.
            if (count >= longest) {
                longest = count;
                underline = y;
            }
        }
        ASSERT_GE(underline, 0);
        int runs = 0;
        for (int x = 4; x < shot.width() - 4; ++x) {
            // Counts a run at its left end, an ink pixel with none before it: ink in columns 10 to
            // 14 and 18 to 20 makes two runs. Starting at column 4 keeps x - 1 inside the image.
            if (shot.pixelColor(x, underline) == ink && shot.pixelColor(x - 1, underline) != ink)
                ++runs;
        }
        // A descender stands alone in the underline's row, with a gap on either side.
        if (c.descenders) {
            // One descender gives at least three runs: the line before it, its own stroke and the
            // line after it.
            EXPECT_GE(runs, 3);
        } else {
            EXPECT_EQ(runs, 1);
        }
        // Guards against taking a row of letter strokes for the underline: the line must cover
        // three quarters of the caption's width, which leaves room for the gaps.
        EXPECT_GE(longest, textWidth(skin::fontFor({16, true, false}), c.caption) * 3 / 4);
    }
}
