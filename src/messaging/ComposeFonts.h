#pragma once

class Frame;

// The compose text changed: the current mode's fitting twin takes it, finds the largest font at
// which it fits (in power mode also the size level), and the shown compose panel takes that font.
void fitComposeFonts(Frame& frame);
