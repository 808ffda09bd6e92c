/*
 * Checks and normalises text values with plain functions that keep no state. Bad input gives false
 * or an empty result, not an exception.
 */
#include "TextRules.h"

#include <sstream>

namespace text_rules {

std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte letter
// counts once.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

bool allDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// With dialling code "49", "0123 456-789" becomes "49123456789". "00" is tested before "0", or an
// international number would get the dialling code as well. The result has 9 to 15 digits.
std::string normaliseNumber(const std::string& text, const std::string& dialCode) {
    std::string n;
    for (char c : text)
        if (c != ' ' && c != '-')
            n += c;
    if (!n.empty() && n[0] == '+')
        n.erase(0, 1);
    else if (n.rfind("00", 0) == 0)
        n.erase(0, 2);
    else if (!n.empty() && n[0] == '0')
        n = dialCode + n.substr(1);
    if (!allDigits(n) || n.size() < 9 || n.size() > 15)
        return {};
    return n;
}

bool looksLikeMail(const std::string& text) {
    auto at = text.find('@');
    return at != std::string::npos && at > 0 && at + 1 < text.size() &&
           characterCount(text) <= 49 && text.find_first_of(" \t\r\n<>\"'") == std::string::npos;
}

bool versionOlder(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    for (int i = 0; i < 4; ++i) {
        std::string l, r;
        std::getline(left, l, '.');
        std::getline(right, r, '.');
        // Nine digits fit even a 32-bit long, so stol cannot overflow.
        long lv = allDigits(l) ? std::stol(l.substr(0, 9)) : 0;
        long rv = allDigits(r) ? std::stol(r.substr(0, 9)) : 0;
        if (lv != rv)
            return lv < rv;
    }
    return false;
}

// Every second digit from the right is doubled, less 9 if above 9: "18" gives 8 + 2 = 10 and
// passes.
bool luhnValid(const std::string& digits) {
    if (!allDigits(digits))
        return false;
    int sum = 0;
    bool twice = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

} // namespace text_rules
