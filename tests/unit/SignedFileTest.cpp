/*
 * Checks how a signed file is judged: by comparing dotted versions, by reading the trailer at its
 * end, and by verifying the signature. Each sample is built as content, manifest, manifest length,
 * signature and magic, in that order. A trailer that cannot be read gives Unsigned, whereas a
 * readable one with a wrong signature gives BadSignature.
 */
#include "platform/SignedFile.h"

#include <gtest/gtest.h>

#include <string>

using signed_file::Role;
using signed_file::Verdict;

TEST(SignedFile, VersionsCompareNumberByNumber) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"2.2.5.2", "2.2.5.1", true},   {"2.2.5.1", "2.2.5.1", false},
        {"2.2.5.0", "2.2.5.1", false},  {"2.2.5.10", "2.2.5.9", true},
        {"3.0", "2.9.9.9", true},       {"2.2.5", "2.2.5.0", false},
        {"2.2.5.0.1", "2.2.5", true},   {"1.2.0.1", "0.0.0.0", true},
        {"2.2.x.2", "2.2.5.1", false},  {"", "2.2.5.1", false},
        {"2..5.2", "2.2.5.1", false},   {"2.2.5.2", "", false},
        {"-2.2.5.2", "2.2.5.1", false}, {"99999999999.0", "1.0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signed_file::versionNewer(c.candidate, c.current), c.newer)
            << c.candidate << " against " << c.current;
}

TEST(SignedFile, AnUnreadableTrailerCountsAsUnsigned) {
    const std::string magic(signed_file::kMagic);
    const std::string signature(64, 's');
    // Writes the length as four bytes, lowest first: 61 becomes 3D 00 00 00.
    auto length = [](std::uint32_t n) {
        return std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff),
                           static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 24)};
    };
    const std::string manifest =
        "product=pelmix\nplatform=linux-x86_64\nrole=program\nversion=9.0.0.0\n";
    // Each row spoils one thing the reader depends on. With "abc" in front, only three bytes
    // precede the length field, so a length of 4 already reaches before the start of the file. The
    // 0xffffffff row does the same with a value that could wrap in careless size arithmetic.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"the magic alone", magic},
        {"one byte short of a trailer", std::string(3, 'x') + signature + magic},
        {"a length past the start", "abc" + length(4) + signature + magic},
        {"a length past the start by far", "abc" + length(0xffffffffu) + signature + magic},
        {"a manifest without its last line",
         "x" + manifest.substr(0, 38) + length(38) + signature + magic},
        {"the lines in another order",
         "x" + std::string("platform=linux-x86_64\nproduct=pelmix\nrole=program\nversion=9\n") +
             length(61) + signature + magic},
        {"another magic", "x" + manifest + length(static_cast<std::uint32_t>(manifest.size())) +
                              signature + "zupsig01"},
    };
    for (const Case& c : cases) {
        const auto checked = signed_file::check(c.bytes, Role::Program, "2.2.5.1");
        EXPECT_EQ(checked.verdict, Verdict::Unsigned) << c.what;
        // A rejected file must hand back no content, so a caller that skips the verdict has
        // nothing to use.
        EXPECT_TRUE(checked.content.empty()) << c.what;
    }
    // Readable, but not signed with the publisher's key.
    const std::string forged =
        "x" + manifest + length(static_cast<std::uint32_t>(manifest.size())) + signature + magic;
    // Manifest, length and magic all fit here, so the check gets as far as the signature, which is
    // just 64 letters.
    EXPECT_EQ(signed_file::check(forged, Role::Program, "2.2.5.1").verdict, Verdict::BadSignature);
}

TEST(SignedFile, ThisBuildsPlatform) {
    // Only the first six characters are compared because the rest depends on the processor the
    // tests are built for.
    EXPECT_EQ(signed_file::platformName().substr(0, 6), "linux-");
    EXPECT_EQ(signed_file::roleName(Role::Program), "program");
    EXPECT_EQ(signed_file::roleName(Role::IdleLibrary), "idle-library");
}
