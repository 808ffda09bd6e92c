#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The numbered resources compiled into the program (Qt resources ":/gif/<id>.gif",
// ":/bmp/<id>.bmp",
// ":/icon/<id>.ico", ":/wave/<id>.wav").
// A resource that is not there gives an empty result.
QImage loadGifResource(int id);
QImage loadBitmapResource(int id);
QIcon loadIconResource(int id);
QByteArray loadWaveResource(int id);
