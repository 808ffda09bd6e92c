#include "window/Fonts.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

QFont makeFont(const FontSpec& spec) {
    QFont font;
    font.setFamilies({QString::fromLatin1(programFaceName), QString::fromLatin1(fallbackFaceName)});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt sizes a font by its em; pick the largest em whose ascent + descent fits the cell. Each
    // size tried loads a font engine, so the search starts near the answer: the face's cell is
    // about 8/7 of its em. Any face still gets the largest em that fits.
    auto fits = [&font, &spec](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).height() <= spec.height;
    };
    int pixelSize = std::max(spec.height * 7 / 8, 1);
    if (fits(pixelSize)) {
        while (pixelSize < spec.height && fits(pixelSize + 1))
            ++pixelSize;
    } else {
        while (pixelSize > 1 && !fits(--pixelSize)) {
        }
    }
    font.setPixelSize(pixelSize);
    return font;
}
