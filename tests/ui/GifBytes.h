#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

// Writes a GIF (Qt reads GIF but does not write it), so tests can serve pictures of known
// pixels. Every pixel is one 9-bit code and a clear code follows every 250, so the code width
// never grows.
inline QByteArray gifBytes(const QImage& image, const std::vector<QColor>& palette) {
    QByteArray out("GIF89a");
    auto word = [&out](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    word(image.width());
    word(image.height());
    out.append(char(0xf7)); // a global table of 256 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QColor colour = i < int(palette.size()) ? palette[size_t(i)] : QColor(Qt::black);
        out.append(char(colour.red()));
        out.append(char(colour.green()));
        out.append(char(colour.blue()));
    }
    out.append(',');
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    out.append(char(0));
    out.append(char(8)); // minimum code size

    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    auto code = [&](int value) {
        bits |= std::uint32_t(value) << count;
        count += 9;
        while (count >= 8) {
            data.push_back(std::uint8_t(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            int index = 0;
            for (size_t i = 0; i < palette.size(); ++i) {
                if (palette[i] == image.pixelColor(x, y))
                    index = int(i);
            }
            code(index);
            ++sinceClear;
        }
    }
    code(257);
    if (count > 0)
        data.push_back(std::uint8_t(bits & 0xff));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        out.append(char(length));
        out.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(length));
    }
    out.append(char(0));
    out.append(';');
    return out;
}

// A picture of one colour.
inline QByteArray plainGif(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return gifBytes(image, {colour});
}
