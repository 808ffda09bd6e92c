#pragma once

#include <string>
#include <string_view>

// Publisher signatures of the program and the idle-hook library as they are downloaded. A signed
// file is its bytes followed by a trailer:
//
//   manifest | manifest length (4 bytes, little-endian) | Ed25519 signature (64) | "zupsig02"
//
// The manifest is four lines, "product=", "platform=", "role=" and "version=", each ended by a
// newline; the signature covers everything before it. It is checked with the publisher key built
// into the program, never one that comes with the file.
namespace signed_file {

inline constexpr std::string_view kMagic = "zupsig02";
inline constexpr std::string_view kProduct = "pelmix";

// What a file is for; a program is never taken for the library or the other way round.
enum class Role { Program, IdleLibrary };

enum class Verdict {
    Accepted,
    Unsigned,     // no trailer, or one that cannot be read
    BadSignature, // changed after signing, or signed by another key
    OtherProduct,
    OtherPlatform,
    OtherRole,
    NotNewer, // the same version as the one in use, or an older one
};

struct Checked {
    Verdict verdict = Verdict::Unsigned;
    // The file's own bytes, without the trailer (a view into the checked bytes).
    std::string_view content;
    std::string version;
};

// "linux-x86_64" for this build.
std::string_view platformName();
std::string_view roleName(Role role);

// Whether the file is the publisher's, for this product, platform and role, and newer than
// currentVersion.
Checked check(std::string_view bytes, Role role, std::string_view currentVersion);

// Dotted versions compared number by number ("2.2.5.10" is newer than "2.2.5.9"; a missing
// number counts as 0). A part that is not a number makes neither newer.
bool versionNewer(std::string_view candidate, std::string_view current);

} // namespace signed_file
