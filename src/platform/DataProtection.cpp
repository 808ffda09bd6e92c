/*
 * Seals and opens short byte strings with one of two keys: the process-wide one set for the
 * keyring, or the one in the key file. Protecting takes the keyring key when it is set and
 * otherwise reads the key file, creating it if it is missing. Unprotecting tries the keyring key
 * first and then the file's, but never creates a file. The keyring key is shared by all instances
 * and guarded by a mutex, so it should be set before the first protect call that is meant to use
 * it.
 */
#include "platform/DataProtection.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool readWhole(int fd, std::string& into) {
    // One byte more than a key, so that an overlong file shows: it yields 33 bytes instead of 32
    // and fails the size check in key(). Once the buffer is full, read is asked for 0 bytes and
    // returns 0, which ends the loop.
    char buffer[crypto_secretbox_KEYBYTES + 1];
    ssize_t got = 0;
    std::size_t total = 0;
    while ((got = ::read(fd, buffer + total, sizeof buffer - total)) > 0)
        total += static_cast<std::size_t>(got);
    if (got < 0)
        return false;
    into.assign(buffer, total);
    sodium_memzero(buffer, sizeof buffer);
    return true;
}

// A key file is used only when it is the user's own and nobody else can read it.
bool trustworthy(int fd) {
    struct stat info {};
    // The open descriptor is examined, not the path, so the file checked is the very file read
    // afterwards. Mode 0600 passes; 0640 leaves 040 under the mask and is refused.
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

std::mutex keyringMutex;
std::optional<std::string> keyringKey;

// Returns a copy, so the lock is not held while sealing or opening.
std::optional<std::string> currentKeyringKey() {
    const std::lock_guard lock(keyringMutex);
    return keyringKey;
}

// The result is nonce, authentication tag and ciphertext in a row: 10 clear bytes become 24 + 16 +
// 10 = 50. The secret must hold crypto_secretbox_KEYBYTES bytes, because the library is given no
// length for it.
std::optional<std::string> seal(std::string_view clear, const std::string& secret) {
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(),
                       '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A nonce must not repeat under one key; 24 random bytes make that practically impossible
    // without keeping a counter.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), out,
                          reinterpret_cast<const unsigned char*>(secret.data()));
    return sealed;
}

// Reverses seal: of 50 sealed bytes, 26 follow the nonce and 10 are clear text. The input must
// have room for nonce and tag, or the unsigned subtractions wrap; unprotect checks this first.
std::optional<std::string> open(std::string_view sealed, const std::string& secret) {
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const std::size_t boxed = sealed.size() - crypto_secretbox_NONCEBYTES;
    std::string clear(boxed - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                   in + crypto_secretbox_NONCEBYTES, boxed, in,
                                   reinterpret_cast<const unsigned char*>(secret.data())) != 0)
        return std::nullopt;
    return clear;
}

} // namespace

void DataProtection::setKeyringKey(std::optional<std::string> key) {
    const std::lock_guard lock(keyringMutex);
    keyringKey = std::move(key);
}

std::string DataProtection::freshKey() {
    std::string fresh(crypto_secretbox_KEYBYTES, '\0');
    if (sodium_init() >= 0)
        crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(fresh.data()));
    return fresh;
}

bool DataProtection::isKey(const std::string& bytes) {
    return bytes.size() == crypto_secretbox_KEYBYTES;
}

void DataProtection::removeKeyFile() const {
    if (!keyFile_.empty())
        ::unlink(keyFile_.c_str());
}

DataProtection::DataProtection(std::string keyFile) : keyFile_(std::move(keyFile)) {}

std::string DataProtection::defaultKeyFile() {
    std::string base;
    // A relative XDG_DATA_HOME is passed over in favour of HOME. With neither usable the path is
    // empty, and key() then gives no key.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return std::string();
    return base + "/norvane/pelmix/protect.key";
}

std::optional<std::string> DataProtection::key(bool create) const {
    if (keyFile_.empty() || sodium_init() < 0)
        return std::nullopt;
    int fd = ::open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Only a missing file leads to a new key. One that exists but cannot be opened, or is a
    // symbolic link, is left alone, since replacing it would make everything sealed with its key
    // unreadable.
    if (fd < 0 && errno == ENOENT && create) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(keyFile_).parent_path(), ignored);
        const std::string fresh = freshKey();
        const std::string temporary = keyFile_ + ".new";
        const int out =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0)
            return std::nullopt;
        // A short write counts as a failure, so a truncated key never gets the final name.
        const bool written =
            ::write(out, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size());
        ::close(out);
        // A key another start made meanwhile wins; this one is dropped.
        if (!written || ::link(temporary.c_str(), keyFile_.c_str()) != 0) {
            ::unlink(temporary.c_str());
            // A failed link alone is no error: link refuses a name already taken, where a rename
            // would replace the other start's key.
            if (!written)
                return std::nullopt;
        } else {
            ::unlink(temporary.c_str());
        }
        // Reading the file back puts a new key through the same checks as an old one, and picks up
        // the other start's key if that one won.
        fd = ::open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    const bool usable =
        trustworthy(fd) && readWhole(fd, bytes) && bytes.size() == crypto_secretbox_KEYBYTES;
    ::close(fd);
    if (!usable)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> DataProtection::protect(std::string_view clear) const {
    if (sodium_init() < 0)
        return std::nullopt;
    // With a keyring key set, the key file is neither read nor created.
    if (const std::optional<std::string> keyring = currentKeyringKey())
        return seal(clear, *keyring);
    const std::optional<std::string> secret = key(true);
    if (!secret)
        return std::nullopt;
    return seal(clear, *secret);
}

std::optional<std::string> DataProtection::unprotect(std::string_view sealed) const {
    // Exactly 40 bytes is still valid: it is what an empty text seals to.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES ||
        sodium_init() < 0)
        return std::nullopt;
    // Data protected before the keyring answered was protected with the key file's key.
    if (const std::optional<std::string> keyring = currentKeyringKey()) {
        // Failed authentication does not end the attempt, as it may only mean that the file's key
        // sealed the data.
        if (std::optional<std::string> clear = open(sealed, *keyring))
            return clear;
    }
    // No key is created here, because a new one could not open data sealed earlier.
    const std::optional<std::string> secret = key(false);
    if (!secret)
        return std::nullopt;
    return open(sealed, *secret);
}
