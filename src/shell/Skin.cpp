/*
 * Holds the program's look as shared state: the current skin colour, the cascade position for new
 * windows and a cache of fonts. Schemes name tones instead of colours, and toneColour() resolves
 * them when asked, so a changed skin shows at the next painting. Widgets keep the palette they
 * were given until applySkinPalette() runs on them again.
 */
#include "shell/Skin.h"

#include "window/Canvas.h"
#include "window/Palette.h"

#include <QPalette>
#include <QWidget>

#include <array>
#include <map>
#include <tuple>

namespace skin {
namespace {

constexpr QPoint cascadeStart(24, 48);

Colour currentSkin = Palette::entries()[3 + defaultSkinChoice];
QPoint cascade = cascadeStart;

constexpr FontSpec normalFont{16, true, false};
constexpr FontSpec underlinedFont{16, true, true};

// Row 0 is scheme number 1; colourScheme() does the shift.
const std::array<ColourScheme, 4> schemes = {{
    {SkinTone::Black, SkinTone::Black, SkinTone::Skin, SkinTone::Black, SkinTone::Black, 0, 0,
     SkinTone::White, SkinTone::Black, normalFont},
    {SkinTone::Skin, SkinTone::Grey, SkinTone::Black, SkinTone::Black, SkinTone::Grey, 9, 9,
     SkinTone::Skin, SkinTone::Black, normalFont},
    {SkinTone::Skin, SkinTone::Grey, SkinTone::Black, SkinTone::Skin, SkinTone::Skin, 9, 9,
     SkinTone::Black, SkinTone::Black, underlinedFont},
    {SkinTone::Black, SkinTone::Grey, SkinTone::Skin, SkinTone::Black, SkinTone::Skin, 0, 0,
     SkinTone::Skin, SkinTone::Black, normalFont},
}};

constexpr std::array<int, ladderFontCount> ladderHeights = {13, 14, 15, 16, 17, 18,
                                                            20, 22, 24, 26, 28, 30};

} // namespace

Colour skinColour() {
    return currentSkin;
}

// A default-constructed colour is ignored and the old skin stays. The previous colour is returned
// either way.
Colour setSkinColour(Colour colour) {
    const Colour previous = currentSkin;
    if (!(colour == Colour{}))
        currentSkin = colour;
    return previous;
}

int skinColourIndex(Colour colour) {
    for (int i = 0; i < skinChoiceCount; ++i) {
        if (skinChoiceColour(i) == colour)
            return i;
    }
    return -1;
}

// The choices start at palette entry 3, after black, grey and white. Index 8 is let through and
// gives entry 11; anything else out of range gives the default choice.
Colour skinChoiceColour(int index) {
    // The entry after the eight choices is the palette's last black.
    if (index < 0 || index > skinChoiceCount)
        index = defaultSkinChoice;
    return Palette::entries()[3 + index];
}

Colour toneColour(SkinTone tone) {
    switch (tone) {
    case SkinTone::Black:
        return Palette::entries()[0];
    case SkinTone::Grey:
        return Palette::entries()[1];
    case SkinTone::White:
        return Palette::entries()[2];
    case SkinTone::Skin:
        break;
    }
    return currentSkin;
}

// Numbers run from 1 to 4, and any other falls back to scheme 2.
const ColourScheme& colourScheme(int number) {
    if (number < 1 || number > 4)
        number = 2;
    return schemes[number - 1];
}

// Each font is made on first use and then kept. Map entries do not move when others are added, so
// callers may hold on to the reference.
const QFont& fontFor(const FontSpec& spec) {
    static std::map<std::tuple<int, bool, bool>, QFont> fonts;
    const auto key = std::make_tuple(spec.height, spec.bold, spec.underline);
    auto it = fonts.find(key);
    if (it == fonts.end())
        it = fonts.emplace(key, makeFont(spec)).first;
    return it->second;
}

const QFont& programFont() {
    return fontFor(normalFont);
}

const QFont& bigFont() {
    return fontFor({24, true, false});
}

// The index must lie within 0 to ladderFontCount - 1.
int ladderHeight(int index) {
    return ladderHeights[index];
}

const QFont& ladderFont(int index) {
    return fontFor({ladderHeights[index], true, false});
}

// The first call gives 36,72 and the seventh 108,216. That one passes the limit of 101 and is
// still returned, but the next call starts over at 36,72.
QPoint nextCascadePosition() {
    const QPoint next = cascade + QPoint(12, 24);
    cascade = next.x() >= 101 ? cascadeStart : next;
    return next;
}

void applySkinPalette(QWidget* widget) {
    applySkinPalette(widget, currentSkin);
}

void applySkinPalette(QWidget* widget, Colour backgroundColour) {
    QPalette palette = widget->palette();
    const QColor background = toQColor(backgroundColour);
    const QColor text = toQColor(black());
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    // Selected text swaps the two colours, so it stays readable on any background that contrasts
    // with black.
    palette.setColor(QPalette::Highlight, text);
    palette.setColor(QPalette::HighlightedText, background);
    widget->setPalette(palette);
}

// Cached fonts are kept, so references handed out earlier stay valid.
void reset() {
    currentSkin = skinChoiceColour(defaultSkinChoice);
    cascade = cascadeStart;
}

} // namespace skin
