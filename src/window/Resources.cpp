/*
 * Turns resource numbers into Qt images, icons and raw sound bytes.
 */
#include "window/Resources.h"

#include "resources/ResourceFiles.h"
#include "window/Picture.h"

QImage loadGifResource(int id) {
    Picture picture;
    // The result needs no check: a failed load leaves the picture empty, so a null image is
    // returned.
    picture.loadFromResource(id);
    return picture.image();
}

QImage loadBitmapResource(int id) {
    return QImage(resourcePath(ResourceKind::Bitmap, id));
}

QIcon loadIconResource(int id) {
    const QString path = resourcePath(ResourceKind::Icon, id);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QByteArray loadWaveResource(int id) {
    return resourceBytes(ResourceKind::Wave, id);
}
