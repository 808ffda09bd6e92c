#include "window/Fonts.h"

#include <QFontMetrics>
#include <QRawFont>
#include <QStringList>

#include <algorithm>

QFont makeFont(const FontSpec& spec) {
    QFont font;
    font.setFamilies({QString::fromLatin1(programFaceName), QString::fromLatin1(fallbackFaceName)});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Qt sizes a font by its em; pick the largest em whose ascent + descent fits the cell. The
    // search starts near the answer: the face's cell is about 8/7 of its em. Each font size
    // loads a font engine (fontconfig's substitution, the costly part), so only the first size
    // does: the others are measured on its face scaled, which gives the same metrics.
    int pixelSize = std::max(spec.height * 7 / 8, 1);
    font.setPixelSize(pixelSize);
    QRawFont face = QRawFont::fromFont(font);
    auto fits = [&font, &face, &spec](int size) {
        face.setPixelSize(size);
        if (face.isValid())
            return qRound(face.ascent()) + qRound(face.descent()) <= spec.height;
        font.setPixelSize(size);
        return QFontMetrics(font).height() <= spec.height;
    };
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
