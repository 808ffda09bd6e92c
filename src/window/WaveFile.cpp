/*
 * Walks the chunks of a RIFF WAVE file and hands back a view of its samples. parseWave() starts
 * behind the 12-byte header, lets readFormat() turn the format chunk into an encoding and a frame
 * size, and returns at the first data chunk, cut to whole frames. The format has to come first,
 * since that cut needs the frame size. No sample is copied, so the file's bytes must outlive the
 * result.
 */
#include "window/WaveFile.h"

#include <cstring>

namespace {

constexpr unsigned formatPcm = 1;
constexpr unsigned formatFloat = 3;
constexpr unsigned formatExtensible = 0xFFFE;
constexpr unsigned maxChannels = 32;
constexpr std::uint32_t maxSampleRate = 384000;

unsigned read16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

std::uint32_t read32(const unsigned char* p) {
    // The top byte is widened first, because a value of 128 or more shifted by 24 would reach an
    // int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

bool isTag(const unsigned char* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

std::optional<WaveSound::Encoding> encodingOf(unsigned format, unsigned bits) {
    if (format == formatPcm) {
        switch (bits) {
        case 8:
            return WaveSound::Encoding::Unsigned8;
        case 16:
            return WaveSound::Encoding::Signed16;
        case 24:
            return WaveSound::Encoding::Signed24;
        case 32:
            return WaveSound::Encoding::Signed32;
        }
    }
    if (format == formatFloat && bits == 32)
        return WaveSound::Encoding::Float32;
    return std::nullopt;
}

struct Format {
    WaveSound::Encoding encoding;
    unsigned channels;
    std::uint32_t sampleRate;
    unsigned frameBytes;
};

std::optional<Format> readFormat(std::span<const unsigned char> chunk) {
    if (chunk.size() < 16)
        return std::nullopt;
    const unsigned char* p = chunk.data();
    unsigned format = read16(p);
    unsigned channels = read16(p + 2);
    std::uint32_t rate = read32(p + 4);
    unsigned bits = read16(p + 14);
    if (format == formatExtensible) {
        if (chunk.size() < 40)
            return std::nullopt;
        format = read16(p + 24); // the sub-format's leading code
    }
    std::optional<WaveSound::Encoding> encoding = encodingOf(format, bits);
    if (!encoding || channels == 0 || channels > maxChannels || rate == 0 || rate > maxSampleRate)
        return std::nullopt;
    // Two channels of 16 bits give 2 * (16 / 8) = 4 bytes a frame. The checks above keep this from
    // being 0, which parseWave() could not divide by.
    return Format{*encoding, channels, rate, channels * (bits / 8)};
}

} // namespace

std::optional<WaveSound> parseWave(std::span<const unsigned char> file) {
    if (file.size() < 12 || !isTag(file.data(), "RIFF") || !isTag(file.data() + 8, "WAVE"))
        return std::nullopt;
    std::optional<Format> format;
    std::size_t at = 12;
    while (file.size() - at >= 8) {
        const unsigned char* header = file.data() + at;
        std::size_t size = read32(header + 4);
        std::size_t available = file.size() - at - 8;
        std::span<const unsigned char> body =
            file.subspan(at + 8, size < available ? size : available);
        if (isTag(header, "fmt ")) {
            format = readFormat(body);
            if (!format)
                return std::nullopt;
        } else if (isTag(header, "data")) {
            if (!format)
                return std::nullopt;
            // With 4-byte frames, 1003 bytes leave a remainder of 3, so 1000 are kept.
            std::size_t whole = body.size() - body.size() % format->frameBytes;
            return WaveSound{format->encoding, format->channels, format->sampleRate,
                             body.first(whole)};
        }
        // Going on only while size < available keeps the position within the file even with the
        // pad byte, so the unsigned subtraction in the loop condition cannot wrap.
        if (size >= available)
            break;
        at += 8 + size + (size & 1); // chunks are padded to an even length
    }
    return std::nullopt;
}
