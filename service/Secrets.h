#pragma once

#include <string>

// Password hashes, random keys and key digests (libsodium).
namespace secrets {

// Initialises libsodium; call once before anything else here.
void init();

// At most four hashes (of passwords or PINs) are computed at once; more wait their turn.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);

// A random key of 128 bits as 32 lower-case hex digits.
std::string newKey();
// The digest under which a key is stored, so that the database never holds a usable key.
std::string keyDigest(const std::string& key);
// count random decimal digits.
std::string randomDigits(int count);

std::string toHex(const std::string& bytes);
// Empty when text is not an even run of hex digits.
std::string fromHex(const std::string& text);

} // namespace secrets
