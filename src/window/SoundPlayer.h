#pragma once

#include "window/SoundOutput.h"

// Plays WAVE sounds through the PulseAudio server (or PipeWire's PulseAudio service) of the
// session, one at a time, blocking the caller until the server has played the last sample.
class SoundPlayer final : public SoundOutput {
public:
    bool playWave(std::span<const unsigned char> wave) override;
};
