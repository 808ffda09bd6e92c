/*
 * Builds the Qt resource path for a kind, number and scale, and reads the bytes behind it; both
 * calls give an empty value when there is no such resource.
 */
#include "ResourceFiles.h"

#include <QFile>

namespace {

const char* folderAndExtension(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Gif:
        return ":/gif/%1%2.gif";
    case ResourceKind::Bitmap:
        return ":/bmp/%1%2.bmp";
    case ResourceKind::Icon:
        return ":/icon/%1%2.ico";
    case ResourceKind::Wave:
        return ":/wave/%1%2.wav";
    }
    return "";
}

} // namespace

QString resourcePath(ResourceKind kind, int id, int scale) {
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    // Each arg() fills the lowest marker left, so the number must come before the suffix.
    QString path = QString::fromLatin1(folderAndExtension(kind)).arg(id).arg(suffix);
    return QFile::exists(path) ? path : QString();
}

QByteArray resourceBytes(ResourceKind kind, int id, int scale) {
    QString path = resourcePath(kind, id, scale);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
