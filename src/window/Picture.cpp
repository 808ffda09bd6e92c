#include "window/Picture.h"

#include "resources/ResourceFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

bool Picture::loadFromResource(int gifId) {
    release();
    const QByteArray bytes = resourceBytes(ResourceKind::Gif, gifId);
    return !bytes.isEmpty() && loadFromBytes(bytes);
}

bool Picture::loadFromBytes(const QByteArray& bytes) {
    release();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMb);
    QImage decoded;
    // A reader that stops early (a cut-off file) reports an error even when it hands back
    // what it had; half a picture is no picture.
    if (!reader.read(&decoded) || decoded.isNull())
        return false;
    image_ = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}

bool Picture::render(QPainter& painter, const QRect& target) const {
    if (image_.isNull() || target.isEmpty())
        return false;
    painter.drawImage(target, image_);
    return true;
}
