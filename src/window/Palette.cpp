/*
 * Holds a fixed colour table and finds, by scanning it from the start, the index of the entry
 * closest to a given colour.
 */
#include "window/Palette.h"

const std::array<Colour, Palette::size>& Palette::entries() {
    static const std::array<Colour, size> table = {{
        {0, 0, 0},       // black
        {128, 128, 128}, // grey
        {255, 255, 255}, // white
        {255, 51, 51},
        {255, 204, 0},
        {255, 255, 0},
        {0, 204, 102},
        {51, 204, 255},
        {153, 153, 255},
        {255, 204, 255},
        {160, 160, 160}, // default skin colour
        {0, 0, 0},
    }};
    return table;
}

int Palette::nearestIndex(Colour colour) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < size; ++i) {
        const Colour& entry = entries()[i];
        const long dr = long(colour.red) - entry.red;
        const long dg = long(colour.green) - entry.green;
        const long db = long(colour.blue) - entry.blue;
        const long distance = dr * dr + dg * dg + db * db;
        // The negative start value lets entry 0 in, and the strict comparison keeps the earlier
        // entry on a tie: {0, 0, 0} gives 0, not the identical entry 11.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
