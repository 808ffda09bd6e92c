/*
 * Takes a downloaded file apart from its end backwards: magic, signature, length and manifest,
 * each found from the position of the one behind it. check() works on views into the caller's
 * bytes, reads the manifest through readManifest() and line(), verifies the signature and only
 * then compares the values with what this build expects. A trailer that cannot be read ends as
 * Unsigned before any cryptography runs. The content and version are filled in only once the
 * signature holds.
 */
#include "platform/SignedFile.h"

#include <sodium.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace signed_file {

namespace {

constexpr std::size_t kLengthBytes = 4;
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;
// Four short lines; anything longer is not a manifest.
constexpr std::size_t kManifestLimit = 512;

struct Manifest {
    std::string_view product, platform, role, version;
};

// The value of "name=value\n" at the front of text, which is advanced past it.
std::optional<std::string_view> line(std::string_view& text, std::string_view name) {
    // The size is tested before the index, so text that ends right after the name is not read past
    // its end.
    if (!text.starts_with(name) || text.size() <= name.size() || text[name.size()] != '=')
        return std::nullopt;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view value = text.substr(name.size() + 1, end - name.size() - 1);
    // text moves on only after a match, so a failed call leaves it where it was.
    text.remove_prefix(end + 1);
    return value;
}

std::optional<Manifest> readManifest(std::string_view text) {
    auto product = line(text, "product");
    auto platform = line(text, "platform");
    auto role = line(text, "role");
    auto version = line(text, "version");
    // Each call starts where the last one stopped, which fixes the order of the four lines. Text
    // left after the fourth newline also refuses the manifest.
    if (!product || !platform || !role || !version || !text.empty())
        return std::nullopt;
    return Manifest{*product, *platform, *role, *version};
}

std::optional<std::vector<unsigned>> versionNumbers(std::string_view text) {
    std::vector<unsigned> numbers;
    for (;;) {
        const std::size_t dot = text.find('.');
        // Without a dot, dot is npos and substr() takes the whole rest as the last part.
        const std::string_view part = text.substr(0, dot);
        unsigned number = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
        // Refuses an empty part ("1..2", "1."), digits followed by something else ("5b") and a
        // number too large for unsigned.
        if (part.empty() || error != std::errc() || end != part.data() + part.size())
            return std::nullopt;
        numbers.push_back(number);
        if (dot == std::string_view::npos)
            return numbers;
        text.remove_prefix(dot + 1);
    }
}

bool publisherKey(unsigned char (&key)[crypto_sign_PUBLICKEYBYTES]) {
    static constexpr std::string_view hex = PELMIX_PUBLISHER_KEY;
    std::size_t length = 0;
    // A shorter hex string also decodes without error, so the length is compared too; otherwise
    // the end of key would stay unset.
    return sodium_hex2bin(key, sizeof key, hex.data(), hex.size(), nullptr, &length, nullptr) ==
               0 &&
           length == sizeof key;
}

} // namespace

std::string_view platformName() {
    return PELMIX_PLATFORM_NAME;
}

std::string_view roleName(Role role) {
    return role == Role::Program ? "program" : "idle-library";
}

bool versionNewer(std::string_view candidate, std::string_view current) {
    auto a = versionNumbers(candidate);
    auto b = versionNumbers(current);
    if (!a || !b)
        return false;
    // Without the padding a longer vector would win over its own prefix: {2, 2, 0} would be
    // greater than {2, 2}, making "2.2.0" newer than "2.2".
    const std::size_t count = std::max(a->size(), b->size());
    a->resize(count, 0);
    b->resize(count, 0);
    return *a > *b;
}

Checked check(std::string_view bytes, Role role, std::string_view currentVersion) {
    Checked result;
    const std::size_t fixed = kLengthBytes + kSignatureBytes + kMagic.size();
    // The smallest trailer is 4 + 64 + 8 = 76 bytes. Testing the size first keeps the subtractions
    // below from wrapping around.
    if (bytes.size() < fixed || !bytes.ends_with(kMagic))
        return result;
    const std::size_t signatureAt = bytes.size() - kMagic.size() - kSignatureBytes;
    const auto* lengthBytes =
        reinterpret_cast<const unsigned char*>(bytes.data() + signatureAt - kLengthBytes);
    // The bytes 2C 01 00 00 give 44 + 256 = 300. The last byte is widened before its shift, so its
    // top bit does not land in the sign of an int.
    const std::uint32_t manifestLength = lengthBytes[0] | lengthBytes[1] << 8 |
                                         lengthBytes[2] << 16 |
                                         static_cast<std::uint32_t>(lengthBytes[3]) << 24;
    if (manifestLength > kManifestLimit || manifestLength > bytes.size() - fixed)
        return result;
    // With 1000 content bytes and a manifest of 60, the file has 1136 bytes, signatureAt is 1064
    // and manifestAt is 1000.
    const std::size_t manifestAt = signatureAt - kLengthBytes - manifestLength;
    const std::optional<Manifest> manifest = readManifest(bytes.substr(manifestAt, manifestLength));
    if (!manifest)
        return result;

    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    // A library that does not start or a key that does not decode also ends as BadSignature. The
    // signed range is the first signatureAt bytes: content, manifest and length.
    if (sodium_init() < 0 || !publisherKey(key) ||
        crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(bytes.data() + signatureAt),
            reinterpret_cast<const unsigned char*>(bytes.data()), signatureAt, key) != 0) {
        result.verdict = Verdict::BadSignature;
        return result;
    }
    result.content = bytes.substr(0, manifestAt);
    result.version = std::string(manifest->version);
    // The first mismatch decides the verdict. content and version are already set here, so a
    // caller has to look at the verdict and not at whether they are filled.
    if (manifest->product != kProduct)
        result.verdict = Verdict::OtherProduct;
    else if (manifest->platform != platformName())
        result.verdict = Verdict::OtherPlatform;
    else if (manifest->role != roleName(role))
        result.verdict = Verdict::OtherRole;
    else if (!versionNewer(manifest->version, currentVersion))
        result.verdict = Verdict::NotNewer;
    else
        result.verdict = Verdict::Accepted;
    return result;
}

} // namespace signed_file
