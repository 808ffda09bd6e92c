#pragma once

#include <string>

// Publisher signatures of downloadable files. A signed file is the original bytes followed by a
// trailer: a manifest of four lines ("product=", "platform=", "role=", "version=", each ended by
// "\n"), the manifest's length as 4 bytes little-endian, the 64-byte Ed25519 signature of
// everything before it, and the 8 bytes "zupsig02".
// Key files hold hex text: the secret key file the 32-byte seed, the public key file the key.
namespace signing {

constexpr const char* blockMagic = "zupsig02";

// What a signed file says of itself.
struct Manifest {
    std::string product = "pelmix";
    std::string platform = "linux-x86_64";
    std::string role; // "program" or "idle-library"
    std::string version;
};

// Writes DIR/publisher.key and DIR/publisher.pub.
void makeKeyPair(const std::string& dir);
std::string sign(const std::string& bytes, const Manifest& manifest,
                 const std::string& secretKeyFile);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

} // namespace signing
