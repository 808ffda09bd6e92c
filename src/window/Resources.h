#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The numbered resources compiled into the program, decoded; a resource that is not there
// gives an empty result.
QImage loadGifResource(int id);
QImage loadBitmapResource(int id);
QIcon loadIconResource(int id);
QByteArray loadWaveResource(int id);
