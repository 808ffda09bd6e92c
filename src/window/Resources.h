#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The numbered resources compiled into the program, decoded; a resource that is not there
// gives an empty result. Pictures come at the scale below, with that device pixel ratio, so
// that they are drawn at their size in units, sharp on a screen of 2 device pixels to the unit;
// icons carry both scales and Qt picks.
QImage loadGifResource(int id);
QImage loadBitmapResource(int id);
QIcon loadIconResource(int id);
QByteArray loadWaveResource(int id);

// 2 when a screen has more than one device pixel to the unit (Qt draws the 2x pictures down
// at 1.5x), 1 otherwise.
int resourceScale();
