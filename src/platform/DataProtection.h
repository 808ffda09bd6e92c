#pragma once

#include <optional>
#include <string>
#include <string_view>

// Protects small secrets for the current user: libsodium secretbox under a random key kept in
// the desktop's keyring where one answers, else in a file of the user's own (mode 0600), made on
// first use. Data protected with another key, or changed in any byte, does not unprotect.
class DataProtection {
public:
    explicit DataProtection(std::string keyFile);

    // The key file in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static std::string defaultKeyFile();

    // The key the desktop's keyring holds for this user, settled once at start; none where no
    // keyring answers. New data is protected with it; data protected with the key file's key
    // still unprotects.
    static void setKeyringKey(std::optional<std::string> key);
    static std::string freshKey();
    static bool isKey(const std::string& bytes);

    // Nonce followed by the sealed bytes; none when the key cannot be had.
    std::optional<std::string> protect(std::string_view clear) const;
    std::optional<std::string> unprotect(std::string_view sealed) const;

    // The key file's key; none when there is no usable file.
    std::optional<std::string> fileKey() const { return key(false); }
    // Once the keyring holds the same key, the file has no more use.
    void removeKeyFile() const;

private:
    // The key, made and saved when there is none yet.
    std::optional<std::string> key(bool create) const;

    std::string keyFile_;
};
