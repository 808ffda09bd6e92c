#pragma once

#include <span>

// Plays WAVE sounds through the PulseAudio server (or PipeWire's PulseAudio service) of the
// session, one at a time.
class PulseSoundPlayer {
public:
    // Plays the bytes of a WAVE file and returns when the server has played the last sample.
    // Returns false, silently, for bytes that are no playable WAVE and when no server runs.
    bool play(std::span<const unsigned char> wave);
};
