#pragma once

#include "window/Colour.h"
#include "window/Fonts.h"

#include <QFont>
#include <QPoint>

class QWidget;

// Colours of the skin by role; the skin colour is the user's choice.
enum class SkinTone { Black, Grey, White, Skin };

// How a control paints itself (frame, hover and pressed looks, corners, text and font).
struct ColourScheme {
    SkinTone frame, hoverFrame, pressedFrame;
    SkinTone face, pressedFace;
    int cornerWidth, cornerHeight;
    SkinTone text, pressedText;
    FontSpec font;
};

inline constexpr int skinChoiceCount = 8;
inline constexpr int defaultSkinChoice = 7;
inline constexpr int ladderFontCount = 12;

namespace skin {

Colour skinColour();
// Stores a new skin colour and returns the previous one; black only reads.
Colour setSkinColour(Colour colour);
// 0..7 for one of the eight skin choices (exact value), -1 for any other colour.
int skinColourIndex(Colour colour);
// The colour of a skin choice 0..7; 8 gives black and any other index the default skin colour.
Colour skinChoiceColour(int index);
Colour toneColour(SkinTone tone);
inline Colour black() {
    return toneColour(SkinTone::Black);
}

// Scheme 1..4 (push buttons use 2, link buttons 3).
const ColourScheme& colourScheme(int number);

const QFont& programFont(); // 16 bold
const QFont& bigFont();     // 24 bold
const QFont& fontFor(const FontSpec& spec);
// The auto-fitting edit's ladder: heights 13..30, index 0..11.
int ladderHeight(int index);
const QFont& ladderFont(int index);

// The offset of the next text window: (24, 48) stepped by (12, 24), back to the start past x 100.
QPoint nextCascadePosition();

// Gives a widget and its children the skin colours (background, edit background, black text),
// with another background colour in place of the skin colour when one is given.
void applySkinPalette(QWidget* widget);
void applySkinPalette(QWidget* widget, Colour background);

// Back to the start-up skin (default colour, first cascade position).
void reset();

} // namespace skin
