#include "window/Resources.h"

#include "resources/ResourceFiles.h"
#include "window/Picture.h"

#include <QGuiApplication>
#include <QImageReader>

QImage loadGifResource(int id) {
    Picture picture;
    // The result needs no check: a failed load leaves the picture empty, so a null image is
    // returned.
    picture.loadFromResource(id);
    return picture.image();
}

QImage loadBitmapResource(int id) {
    const int scale = resourceScale();
    // Read by Qt's own BMP reader: left to find the format, Qt first loads every image plugin
    // to ask each whether it knows the bytes.
    QImageReader reader(resourcePath(ResourceKind::Bitmap, id, scale), "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage bitmap = reader.read();
    bitmap.setDevicePixelRatio(scale);
    return bitmap;
}

QIcon loadIconResource(int id) {
    const QString path = resourcePath(ResourceKind::Icon, id);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QByteArray loadWaveResource(int id) {
    return resourceBytes(ResourceKind::Wave, id);
}

int resourceScale() {
    return qGuiApp && qGuiApp->devicePixelRatio() > 1 ? 2 : 1;
}
