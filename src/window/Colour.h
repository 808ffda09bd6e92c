#pragma once

#include <cstdint>

// A colour as red, green and blue. Kept exactly as given; it is mapped to the palette only when
// drawn, so a picked near-white keeps its own value while it draws as white.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};
