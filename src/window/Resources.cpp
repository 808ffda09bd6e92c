#include "window/Resources.h"

#include "resources/ResourceFiles.h"

QImage loadGifResource(int id) {
    return QImage(resourcePath(ResourceKind::Gif, id));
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
