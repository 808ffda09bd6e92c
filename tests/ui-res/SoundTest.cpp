/*
 * Tests wave parsing and sound playing. The helpers at the top assemble RIFF files byte by byte,
 * so the parser can be given well-formed, truncated and contradictory input without files on disk.
 * The player tests then run the program's own sound once against an address where nothing listens
 * and once against a private PulseAudio server. Both select the server through the PULSE_SERVER
 * environment variable, which must be set before the sound is played and is restored afterwards.
 */
#include "ResourceFiles.h"
#include "window/SoundPlayer.h"
#include "window/WaveFile.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low 16 bits with the low byte first, as RIFF wants: 22050 is 0x5622 and becomes
// 0x22, 0x56.
void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The size in the header is passed separately from the body so that a test can make the two
// disagree. No padding is added here: a body of odd length must bring its own pad byte, as the
// LIST chunk does with four bytes and a claimed size of 3.
void chunk(Bytes& b, const char* tag, const Bytes& body, std::uint32_t claimedSize) {
    b.insert(b.end(), tag, tag + 4);
    put32(b, claimedSize);
    b.insert(b.end(), body.begin(), body.end());
}

// Builds the body of a format chunk: 16 bytes for the plain codes, 40 for the extensible code
// 0xFFFE.
Bytes format(unsigned code, unsigned channels, std::uint32_t rate, unsigned bits,
             unsigned subFormat = 0) {
    Bytes f;
    put16(f, code);
    put16(f, channels);
    put32(f, rate);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 24 bits give 264600 and 6.
    put32(f, rate * channels * bits / 8);
    put16(f, channels * bits / 8);
    put16(f, bits);
    // In the extensible form the real encoding is in the first two bytes of the sub-format. It is
    // preceded by the extension's length of 22, the valid bits and the channel mask, which makes
    // 26 bytes up to here; resize fills the rest.
    if (code == 0xFFFE) {
        put16(f, 22);
        put16(f, bits);
        put32(f, 0);
        put16(f, subFormat);
        f.resize(40, 0x11); // rest of the sub-format id
    }
    return f;
}

// The parts of one wave file. The flags come last and default to false, so a plain case gives just
// the first three values.
struct Layout {
    Bytes fmt;
    Bytes data;
    std::uint32_t dataClaimed; // what the data chunk's header says
    bool dataFirst = false;
    bool oddChunkFirst = false;
};

// The size after RIFF counts what follows it, including the WAVE tag. With a plain 16-byte format
// and 8 data bytes that is 4 + 24 + 16 = 44, and the whole file has 52 bytes.
Bytes riff(const Layout& l) {
    Bytes body = {'W', 'A', 'V', 'E'};
    if (l.oddChunkFirst)
        chunk(body, "LIST", {1, 2, 3, 0}, 3); // odd length, padded
    if (l.dataFirst)
        chunk(body, "data", l.data, l.dataClaimed);
    chunk(body, "fmt ", l.fmt, l.fmt.size());
    if (!l.dataFirst)
        chunk(body, "data", l.data, l.dataClaimed);
    Bytes file = {'R', 'I', 'F', 'F'};
    put32(file, body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(WaveFile, ReadsPlayableFormats) {
    using E = WaveSound::Encoding;
    // sampleBytes is what must remain after parsing, which can be less than the header claims. A
    // claim of 1000 with 8 bytes present gives 8; 10 bytes of 16-bit stereo hold two whole frames
    // of 4 bytes, so the last 2 are dropped.
    struct Case {
        const char* what;
        Layout layout;
        E encoding;
        unsigned channels;
        std::uint32_t rate;
        std::size_t sampleBytes;
    } cases[] = {
        {"16-bit mono", {format(1, 1, 22050, 16), Bytes(100), 100}, E::Signed16, 1, 22050, 100},
        {"8-bit stereo", {format(1, 2, 8000, 8), Bytes(10), 10}, E::Unsigned8, 2, 8000, 10},
        {"float", {format(3, 1, 48000, 32), Bytes(16), 16}, E::Float32, 1, 48000, 16},
        {"extensible 24-bit",
         {format(0xFFFE, 2, 44100, 24, 1), Bytes(12), 12},
         E::Signed24,
         2,
         44100,
         12},
        {"after an odd-sized chunk",
         {format(1, 1, 8000, 16), Bytes(4), 4, false, true},
         E::Signed16,
         1,
         8000,
         4},
        {"data longer than the file",
         {format(1, 1, 8000, 16), Bytes(8), 1000},
         E::Signed16,
         1,
         8000,
         8},
        {"a partial frame at the end",
         {format(1, 2, 8000, 16), Bytes(10), 10},
         E::Signed16,
         2,
         8000,
         8},
    };
    for (const Case& c : cases) {
        Bytes file = riff(c.layout);
        std::optional<WaveSound> sound = parseWave(file);
        ASSERT_TRUE(sound) << c.what;
        EXPECT_EQ(sound->encoding, c.encoding) << c.what;
        EXPECT_EQ(sound->channels, c.channels) << c.what;
        EXPECT_EQ(sound->sampleRate, c.rate) << c.what;
        EXPECT_EQ(sound->samples.size(), c.sampleBytes) << c.what;
    }
}

TEST(WaveFile, RefusesWhatItCannotPlay) {
    // The cuts below follow from this file's layout: the RIFF header takes bytes 0 to 11, the
    // format chunk 12 to 35, and the data chunk starts at 36. Cutting at 30 therefore ends inside
    // the format body, and cutting at 36 leaves a complete format with no data.
    Bytes good = riff({format(1, 1, 8000, 16), Bytes(8), 8});
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 10)},
        {"cut inside the format", Bytes(good.begin(), good.begin() + 30)},
        {"no data chunk", Bytes(good.begin(), good.begin() + 36)},
        {"not RIFF",
         [&] {
             Bytes b = good;
             b[0] = 'X';
             return b;
         }()},
        {"compressed", riff({format(2, 1, 8000, 4), Bytes(8), 8})},
        {"no channels", riff({format(1, 0, 8000, 16), Bytes(8), 8})},
        {"no sample rate", riff({format(1, 1, 0, 16), Bytes(8), 8})},
        {"12-bit", riff({format(1, 1, 8000, 12), Bytes(8), 8})},
        {"extensible without its tail",
         [] {
             Bytes f = format(0xFFFE, 1, 8000, 16, 1);
             // 18 bytes keep the extension's length field, which still says 22, but nothing of the
             // extension itself.
             f.resize(18);
             return riff({f, Bytes(8), 8});
         }()},
        {"data before the format", riff({format(1, 1, 8000, 16), Bytes(8), 8, true})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(parseWave(c.file)) << c.what;
}

TEST(WaveFile, TheNewMessageSoundIsAShortPcmWave) {
    QByteArray bytes = resourceBytes(ResourceKind::Wave, 153);
    std::optional<WaveSound> sound =
        parseWave({reinterpret_cast<const unsigned char*>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size())});
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->encoding, WaveSound::Encoding::Signed16);
    // A 16-bit sample has 2 bytes, so dividing by 2 * channels gives frames, and dividing by the
    // rate gives seconds: 22050 bytes of mono at 22050 Hz last 0.5 s.
    double seconds = double(sound->samples.size()) / (2 * sound->channels) / sound->sampleRate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 1.0);
}

// The span does not own the bytes, so the array must outlive its use. A temporary passed within a
// call is enough, because it lives until the full expression ends.
std::span<const unsigned char> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Points the sound library at one server for the test's life.
class PulseServerSetting {
public:
    explicit PulseServerSetting(const QString& server) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* before = std::getenv("PULSE_SERVER"))
            saved_ = before;
        setenv("PULSE_SERVER", server.toLocal8Bit().constData(), 1);
    }
    ~PulseServerSetting() {
        if (saved_)
            setenv("PULSE_SERVER", saved_->c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

private:
    // Empty when the variable was not set, so that the destructor removes it instead of leaving an
    // empty value behind.
    std::optional<std::string> saved_;
};

// A private PulseAudio server with a sink that plays into nothing, at the pace of a sound card.
class SilentSoundServer {
public:
    // Starts the server and waits up to 5 seconds for its socket. If the program is not installed,
    // socket_ stays empty and running() answers false.
    SilentSoundServer() {
        QString program = QStandardPaths::findExecutable("pulseaudio");
        if (program.isEmpty())
            return;
        socket_ = folder_.filePath("native");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both folders point into the temporary one, which keeps the user's own sound settings and
        // running server out of the test.
        env.insert("HOME", folder_.path());
        env.insert("XDG_RUNTIME_DIR", folder_.path());
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -n skips the default startup script, so the modules to load are named here: the null
        // sink, and the socket that accepts clients without a cookie.
        server_.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--log-level=error", "-L", "module-null-sink", "-L",
                                "module-native-protocol-unix auth-anonymous=1 socket=" + socket_});
        // The socket appears once the server listens.
        for (int waited = 0; waited < 5000 && !QFileInfo::exists(socket_); waited += 10)
            QThread::msleep(10);
    }
    ~SilentSoundServer() {
        // The process must be gone before the members are destroyed, since folder_ removes the
        // directory that holds its socket.
        server_.kill();
        server_.waitForFinished();
    }
    bool running() const { return !socket_.isEmpty() && QFileInfo::exists(socket_); }
    QString address() const { return "unix:" + socket_; }

private:
    QTemporaryDir folder_;
    QString socket_;
    QProcess server_;
};

// Without a sound server the sound is skipped at once, and nothing is reported.
TEST(SoundPlayer, IsSilentWithoutASoundServer) {
    PulseServerSetting noServer("unix:/nonexistent/pelmix-test/native");
    SoundPlayer player;
    EXPECT_FALSE(player.playWave(bytesOf(resourceBytes(ResourceKind::Wave, 153))));
    const unsigned char garbage[] = {'R', 'I', 'F', 'F', 0, 0};
    EXPECT_FALSE(player.playWave(garbage));
}

// The caller waits for the sound, so that the sounds of several new messages follow each other.
// (This server's sink adds a fixed latency of its own, so the call takes longer than the sound.)
TEST(SoundPlayer, ReturnsWhenTheSoundHasFinished) {
    SilentSoundServer server;
    if (!server.running())
        GTEST_SKIP() << "no pulseaudio to play into (tools/install-deps installs it)";
    // Declared after the server, so it is destroyed first: the variable is restored before the
    // server is killed.
    PulseServerSetting setting(server.address());
    QByteArray bytes = resourceBytes(ResourceKind::Wave, 153);
    std::optional<WaveSound> sound = parseWave(bytesOf(bytes));
    ASSERT_TRUE(sound);
    const auto length = std::chrono::duration<double>(double(sound->samples.size()) /
                                                      (2 * sound->channels) / sound->sampleRate);
    SoundPlayer player;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.playWave(bytesOf(bytes)));
    // There is a lower bound only. The tenth of slack allows for a call that returns slightly
    // before the computed length.
    EXPECT_GE(std::chrono::steady_clock::now() - start, length * 0.9);
}

} // namespace
