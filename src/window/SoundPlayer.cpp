#include "window/SoundPlayer.h"

#include "window/WaveFile.h"

#include <pulse/simple.h>

#include <memory>

namespace {

pa_sample_format_t pulseFormat(WaveSound::Encoding encoding) {
    switch (encoding) {
    case WaveSound::Encoding::Unsigned8:
        return PA_SAMPLE_U8;
    case WaveSound::Encoding::Signed16:
        return PA_SAMPLE_S16LE;
    case WaveSound::Encoding::Signed24:
        return PA_SAMPLE_S24LE;
    case WaveSound::Encoding::Signed32:
        return PA_SAMPLE_S32LE;
    case WaveSound::Encoding::Float32:
        return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

struct CloseStream {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};

// A short target latency: the sound starts at once, and the caller waits for the sound's own
// length rather than for a server's large default buffer.
constexpr unsigned targetLatencyMs = 50;

} // namespace

bool SoundPlayer::playWave(std::span<const unsigned char> wave) {
    std::optional<WaveSound> sound = parseWave(wave);
    if (!sound)
        return false;
    pa_sample_spec spec{};
    spec.format = pulseFormat(sound->encoding);
    spec.rate = sound->sampleRate;
    spec.channels = static_cast<std::uint8_t>(sound->channels);
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<std::uint32_t>(-1);
    buffering.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatencyMs * 1000, &spec));
    buffering.prebuf = static_cast<std::uint32_t>(-1);
    buffering.minreq = static_cast<std::uint32_t>(-1);
    buffering.fragsize = static_cast<std::uint32_t>(-1);
    // No server (or none reachable) is the normal case on many machines: stay silent.
    int error = 0;
    std::unique_ptr<pa_simple, CloseStream> stream(
        pa_simple_new(nullptr, "pelmix", PA_STREAM_PLAYBACK, nullptr, "new message", &spec, nullptr,
                      &buffering, &error));
    if (!stream)
        return false;
    if (!sound->samples.empty() &&
        pa_simple_write(stream.get(), sound->samples.data(), sound->samples.size(), &error) < 0)
        return false;
    return pa_simple_drain(stream.get(), &error) >= 0;
}
