#pragma once

#include <QRect>

// Dialog units to pixels with the base units of the program font: 6 × 13 pixels.
inline constexpr int dialogBaseX = 6;
inline constexpr int dialogBaseY = 13;

// Rounded to the nearest pixel, as the platform's multiply-divide does.
inline int dialogToPixelsX(int units) {
    return (units * dialogBaseX * 2 + 4) / 8;
}
inline int dialogToPixelsY(int units) {
    return (units * dialogBaseY * 2 + 8) / 16;
}
inline QRect dialogRect(int x, int y, int width, int height) {
    return QRect(dialogToPixelsX(x), dialogToPixelsY(y), dialogToPixelsX(width),
                 dialogToPixelsY(height));
}
