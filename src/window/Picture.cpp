#include "window/Picture.h"

#include "resources/ResourceFiles.h"
#include "window/Resources.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace {

// Steps over a run of data sub-blocks; false when the bytes end before its terminator.
bool skipSubBlocks(const QByteArray& bytes, qsizetype& at) {
    while (at < bytes.size()) {
        const int length = static_cast<unsigned char>(bytes[at++]);
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

qsizetype colourTableBytes(unsigned char flags) {
    return (flags & 0x80) ? 3 * (qsizetype(1) << ((flags & 7) + 1)) : 0;
}

// Whether the GIF holds its first image whole. Qt's reader hands back the rows it had from a
// cut-off file as if they were the picture.
bool wholeGif(const QByteArray& bytes) {
    if (bytes.size() < 13 || !bytes.startsWith("GIF8"))
        return false;
    qsizetype at = 13 + colourTableBytes(static_cast<unsigned char>(bytes[10]));
    while (at < bytes.size()) {
        const unsigned char block = static_cast<unsigned char>(bytes[at++]);
        if (block == 0x21) { // an extension: its label, then its data
            ++at;
            if (!skipSubBlocks(bytes, at))
                return false;
        } else if (block == 0x2c) { // the image: descriptor, local table, code size, data
            if (at + 9 > bytes.size())
                return false;
            at += 9 + colourTableBytes(static_cast<unsigned char>(bytes[at + 8])) + 1;
            return skipSubBlocks(bytes, at);
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool Picture::loadFromResource(int gifId) {
    release();
    const int scale = resourceScale();
    const QByteArray bytes = resourceBytes(ResourceKind::Gif, gifId, scale);
    if (bytes.isEmpty() || !loadFromBytes(bytes))
        return false;
    image_.setDevicePixelRatio(scale);
    return true;
}

bool Picture::loadFromBytes(const QByteArray& bytes) {
    release();
    if (!wholeGif(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(allocationLimitMb);
    QImage decoded;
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
