#include "window/Fonts.h"

#include <QFontMetrics>
#include <QStringList>

QFont makeFont(const FontSpec& spec) {
    QFont font;
    font.setFamilies({QString::fromLatin1(programFaceName), QString::fromLatin1(fallbackFaceName)});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt sizes a font by its em; pick the largest em whose ascent + descent fits the cell.
    int pixelSize = spec.height;
    for (; pixelSize > 1; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetrics(font).height() <= spec.height)
            break;
    }
    font.setPixelSize(pixelSize);
    return font;
}
