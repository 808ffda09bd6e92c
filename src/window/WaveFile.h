#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The sound of a RIFF WAVE file: its sample format and its sample bytes, as stored.
struct WaveSound {
    enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32 }; // little-endian
    Encoding encoding;
    unsigned channels;
    std::uint32_t sampleRate;
    std::span<const unsigned char> samples; // whole frames only; points into the file's bytes
};

// Reads PCM and float WAVE files (also in the extensible layout). Empty for anything else, for
// a file cut short before its format or data, and for formats no sound server plays; a data
// chunk longer than the file keeps the frames that are there.
std::optional<WaveSound> parseWave(std::span<const unsigned char> file);
