/*
 * Wraps the libsodium calls behind passwords, keys and PIN digits. Passwords get a slow, salted
 * hash that differs each time and can only be verified. Keys are long and random already, so they
 * get a fast digest that is the same each time and can be looked up in a table.
 */
#include "Secrets.h"

#include <semaphore>
#include <sodium.h>
#include <stdexcept>

namespace secrets {

void init() {
    // sodium_init returns 1 when the library is already running, so only a negative result is an
    // error.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

namespace {

// Each hash takes 64 MiB: a flood of logins queues here instead of exhausting memory.
std::counting_semaphore<> hashSlots(4);

// Holds one slot for the length of a scope and gives it back even when hashing throws. A copy
// would release the same slot twice, so copying is deleted.
struct HashSlot {
    HashSlot() { hashSlots.acquire(); }
    ~HashSlot() { hashSlots.release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

} // namespace

std::string hashPassword(const std::string& password) {
    HashSlot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The zero-terminated result includes the salt and cost settings, so verifyPassword needs
    // nothing else.
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    HashSlot slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newKey() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
}

std::string keyDigest(const std::string& key) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(key.data()),
                       key.size(), nullptr, 0);
    return toHex(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

// Returned as text because leading zeros count: "00417" is a full code of five digits.
std::string randomDigits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits += static_cast<char>('0' + randombytes_uniform(10));
    return digits;
}

std::string toHex(const std::string& bytes) {
    // One extra byte for the terminator that sodium_bin2hex writes; it is removed again below.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    hex.pop_back();
    return hex;
}

std::string fromHex(const std::string& text) {
    std::string bytes(text.size() / 2, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // sodium_hex2bin stops at the first character that is not a hex digit, so "12zz" would pass as
    // one byte if end were not compared with the end of the text.
    if (text.size() % 2 != 0 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                       text.size(), nullptr, &length, &end) != 0 ||
        end != text.data() + text.size())
        return {};
    bytes.resize(length);
    return bytes;
}

} // namespace secrets
