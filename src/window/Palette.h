#pragma once

#include "window/Colour.h"

#include <array>

// The program's 12-entry palette. Every colour is drawn as its nearest entry.
class Palette {
public:
    static constexpr int size = 12;

    static const std::array<Colour, size>& entries();
    // Index of the entry closest to the colour (squared distance; the first of equals wins).
    static int nearestIndex(Colour colour);
    static Colour nearest(Colour colour) { return entries()[nearestIndex(colour)]; }
};
