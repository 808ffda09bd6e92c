/*
 * Encodes text byte by byte, so a character of several UTF-8 bytes becomes several escapes.
 */
#include "core/FormEncode.h"

namespace {

bool staysAsIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

} // namespace

String formEncode(const String& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.view().size() * 3);
    for (char ch : text.view()) {
        // Where char is signed, a byte such as 0xE9 would be negative and c >> 4 would index
        // before kHex; unsigned, it gives %E9.
        auto c = static_cast<unsigned char>(ch);
        if (staysAsIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return String(std::move(out));
}
