#include "window/SoundPlayer.h"

#include "platform/SystemLibrary.h"
#include "window/WaveFile.h"

#include <pulse/simple.h>

#include <memory>
#include <optional>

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

// The PulseAudio client, loaded on the first sound rather than at start, where it and the
// codec libraries it pulls in would delay the first window.
struct PulseLibrary {
    decltype(&pa_simple_new) open;
    decltype(&pa_simple_write) write;
    decltype(&pa_simple_drain) drain;
    decltype(&pa_simple_free) close;
    decltype(&pa_usec_to_bytes) usecToBytes;
};

// Null without the library: the program is silent then, as without a server.
const PulseLibrary* pulseLibrary() {
    static const std::optional<PulseLibrary> library = []() -> std::optional<PulseLibrary> {
        // Its handle reaches libpulse too, which it loads with it.
        SystemLibrary simple("libpulse-simple.so.0");
        PulseLibrary p{};
        if (simple.resolve(p.open, "pa_simple_new") && simple.resolve(p.write, "pa_simple_write") &&
            simple.resolve(p.drain, "pa_simple_drain") &&
            simple.resolve(p.close, "pa_simple_free") &&
            simple.resolve(p.usecToBytes, "pa_usec_to_bytes"))
            return p;
        return std::nullopt;
    }();
    return library ? &*library : nullptr;
}

struct CloseStream {
    void operator()(pa_simple* stream) const { pulseLibrary()->close(stream); }
};

// A short target latency: the sound starts at once, and the caller waits for the sound's own
// length rather than for a server's large default buffer.
constexpr unsigned targetLatencyMs = 50;

} // namespace

bool SoundPlayer::playWave(std::span<const unsigned char> wave) {
    std::optional<WaveSound> sound = parseWave(wave);
    const PulseLibrary* pulse = pulseLibrary();
    if (!sound || !pulse)
        return false;
    pa_sample_spec spec{};
    spec.format = pulseFormat(sound->encoding);
    spec.rate = sound->sampleRate;
    spec.channels = static_cast<std::uint8_t>(sound->channels);
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<std::uint32_t>(-1);
    buffering.tlength =
        static_cast<std::uint32_t>(pulse->usecToBytes(targetLatencyMs * 1000, &spec));
    buffering.prebuf = static_cast<std::uint32_t>(-1);
    buffering.minreq = static_cast<std::uint32_t>(-1);
    buffering.fragsize = static_cast<std::uint32_t>(-1);
    // No server (or none reachable) is the normal case on many machines: stay silent.
    int error = 0;
    std::unique_ptr<pa_simple, CloseStream> stream(
        pulse->open(nullptr, "pelmix", PA_STREAM_PLAYBACK, nullptr, "new message", &spec, nullptr,
                    &buffering, &error));
    if (!stream)
        return false;
    if (!sound->samples.empty() &&
        pulse->write(stream.get(), sound->samples.data(), sound->samples.size(), &error) < 0)
        return false;
    return pulse->drain(stream.get(), &error) >= 0;
}
