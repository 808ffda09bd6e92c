#pragma once

#include <QFont>

// The program's face; metric-compatible with the face the skin was drawn for.
inline constexpr const char* programFaceName = "Liberation Sans";
// Where the program's face has no glyph (Chinese, Japanese, Korean), this face draws it.
inline constexpr const char* fallbackFaceName = "Noto Sans CJK SC";

struct FontSpec {
    int height = 16; // cell height in pixels (ascent + descent)
    bool bold = true;
    bool underline = false;
};

// A font whose cell height is spec.height pixels.
QFont makeFont(const FontSpec& spec);
