/*
 * Builds a Qt resource path from a folder, a number and a suffix, and loads an image, icon or
 * bytes from it.
 */
#include "platform/qt/Resources.h"

#include <QFile>

static QString resourcePath(const char* folder, int id, const char* suffix) {
    return QStringLiteral(":/%1/%2.%3").arg(folder).arg(id).arg(suffix);
}

QImage loadGifResource(int id) {
    return QImage(resourcePath("gif", id, "gif"));
}

QImage loadBitmapResource(int id) {
    return QImage(resourcePath("bmp", id, "bmp"));
}

QIcon loadIconResource(int id) {
    const QString path = resourcePath("icon", id, "ico");
    // QIcon loads its file on demand, so a missing one is caught here and gives a null icon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QByteArray loadWaveResource(int id) {
    QFile file(resourcePath("wave", id, "wav"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
