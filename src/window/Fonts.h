#pragma once

#include <QFont>

// The program's face; metric-compatible with the face the skin was drawn for.
inline constexpr const char* programFaceName = "Liberation Sans";

struct FontSpec {
    int height = 16; // cell height in pixels (ascent + descent)
    bool bold = true;
    bool underline = false;
};

// A font whose cell height is spec.height pixels.
QFont makeFont(const FontSpec& spec);
