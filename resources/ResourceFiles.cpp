/*
 * Turns a resource kind and number into a Qt resource path, and that path into bytes. Loading goes
 * through the path lookup, so a resource that does not exist yields an empty array before any open
 * is tried.
 */
#include "ResourceFiles.h"

#include <QFile>

namespace {

const char* folderAndExtension(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Gif:
        return ":/gif/%1.gif";
    case ResourceKind::Bitmap:
        return ":/bmp/%1.bmp";
    case ResourceKind::Icon:
        return ":/icon/%1.ico";
    case ResourceKind::Wave:
        return ":/wave/%1.wav";
    }
    return "";
}

} // namespace

QString resourcePath(ResourceKind kind, int id) {
    QString path = QString::fromLatin1(folderAndExtension(kind)).arg(id);
    return QFile::exists(path) ? path : QString();
}

QByteArray resourceBytes(ResourceKind kind, int id) {
    QString path = resourcePath(kind, id);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
