/*
 * Packs a user's login name and password into one command-line argument and unpacks them again. On
 * the way out each value is protected first and then written as hex. On the way in the XML is
 * parsed, and each child is turned back from hex and unprotected. Both directions are all or
 * nothing: if either value is empty or fails a step, no credentials travel at all.
 */
#include "upgrade/RestartParameters.h"

#include "core/XmlNode.h"
#include "platform/DataProtection.h"

namespace restart_parameters {

namespace {

// The loop variable is unsigned because a plain char may be signed, and a byte such as 0xaf would
// then shift to a negative index. As unsigned it gives "af".
std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 0x0f];
    }
    return hex;
}

// Two digits make one byte: "4a" gives 4 and 10, so 4 << 4 | 10 is 74. An odd length or a
// non-digit refuses the whole text, while empty text gives an empty string, which unprotected()
// turns away.
std::optional<std::string> fromHex(std::string_view hex) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
    }
    return bytes;
}

std::optional<std::string> unprotected(const String& hex, const DataProtection& protection) {
    const std::optional<std::string> sealed = fromHex(hex.view());
    if (!sealed || sealed->empty())
        return std::nullopt;
    return protection.unprotect(*sealed);
}

} // namespace

bool looksLike(std::string_view argument) {
    return argument.starts_with("<prm>");
}

String build(std::string_view cn, std::string_view password, const DataProtection& protection) {
    String parameters(kPrefix);
    if (cn.empty() || password.empty())
        return parameters;
    // Both values are sealed before anything is appended, so a failure of the second cannot leave
    // a half-filled argument.
    const std::optional<std::string> sealedCn = protection.protect(cn);
    const std::optional<std::string> sealedPassword = protection.protect(password);
    if (!sealedCn || !sealedPassword)
        return parameters;
    parameters += formatted("<cn>%s</cn><pwd>%s</pwd></prm>", toHex(*sealedCn).c_str(),
                            toHex(*sealedPassword).c_str());
    return parameters;
}

std::optional<Credentials> read(std::string_view parameters, const DataProtection& protection) {
    String text(parameters);
    XmlNode root;
    if (!root.parse(text))
        return std::nullopt;
    const std::optional<std::string> cn = unprotected(root.childText("cn"), protection);
    const std::optional<std::string> password = unprotected(root.childText("pwd"), protection);
    if (!cn || !password || cn->empty() || password->empty())
        return std::nullopt;
    return Credentials{String(*cn), String(*password)};
}

} // namespace restart_parameters
