#pragma once

#include <span>

// Plays sounds for the user.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Plays the bytes of a WAVE file and returns when the sound has finished. Returns false,
    // silently, when the bytes are no playable WAVE or no sound server runs.
    virtual bool playWave(std::span<const unsigned char> wave) = 0;
};
