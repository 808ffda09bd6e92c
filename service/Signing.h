#pragma once

#include <string>

// Publisher signatures of downloadable files. A signed file is the original bytes followed by a
// signature block: the 64-byte Ed25519 signature of those bytes, then the 8 bytes "zupsig01".
// Key files hold hex text: the secret key file the 32-byte seed, the public key file the key.
namespace signing {

constexpr const char* blockMagic = "zupsig01";
constexpr size_t blockSize = 64 + 8;

// Writes DIR/publisher.key and DIR/publisher.pub.
void makeKeyPair(const std::string& dir);
std::string sign(const std::string& bytes, const std::string& secretKeyFile);
bool verify(const std::string& signedBytes, const std::string& publicKeyHex);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

} // namespace signing
