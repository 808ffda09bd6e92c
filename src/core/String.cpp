/*
 * Implements the UTF-8 text type on top of a byte string. Offsets are bytes, and three small
 * helpers recognise character boundaries by looking at continuation bytes; the searches, the
 * whole-character prefixes and the wildcard match all rest on them. Plain slicing, erasing and
 * inserting work on raw offsets, clamped to the text rather than reported as errors. Both
 * formatting entry points share one routine that hands over its result only on success.
 */
#include "core/String.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <ostream>
#include <vector>

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx, so masking the top two bits leaves 0x80:
// 0xA9 passes, while 'a' (0x61) gives 0x40.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The end of the text counts as a boundary, so a match that finishes there is accepted.
bool isBoundary(std::string_view s, std::size_t pos) {
    return pos >= s.size() || !isContinuation(static_cast<unsigned char>(s[pos]));
}

// Returns at least 1, even on a stray continuation byte, so loops that step by it always advance.
// It also never reaches past the end when pos is inside the text.
std::size_t charLength(std::string_view s, std::size_t pos) {
    std::size_t n = 1;
    while (pos + n < s.size() && isContinuation(static_cast<unsigned char>(s[pos + n])))
        ++n;
    return n;
}

// Formats into a buffer of 32 bytes, doubled until the result fits. False when memory runs out.
bool formatInto(std::string& out, const char* pattern, va_list args) {
    try {
        std::vector<char> buffer(32);
        for (;;) {
            // vsnprintf uses up the argument list it is given, so each attempt needs a fresh copy.
            va_list copy;
            va_copy(copy, args);
            int needed = std::vsnprintf(buffer.data(), buffer.size(), pattern, copy);
            va_end(copy);
            if (needed < 0)
                return false;
            // The needed count leaves out the terminating zero, hence the strict comparison: 31
            // bytes fit the first buffer, 32 need the next one of 64.
            if (static_cast<std::size_t>(needed) < buffer.size()) {
                out.assign(buffer.data(), static_cast<std::size_t>(needed));
                return true;
            }
            buffer.resize(buffer.size() * 2);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

String& String::operator=(const char* text) {
    bytes_ = text ? text : "";
    return *this;
}

String& String::operator+=(const String& other) {
    bytes_ += other.bytes_;
    return *this;
}

String& String::operator+=(const char* text) {
    if (text)
        bytes_ += text;
    return *this;
}

String& String::operator+=(char c) {
    bytes_ += c;
    return *this;
}

char String::charAt(int i) const {
    return i >= 0 && i < length() ? bytes_[static_cast<std::size_t>(i)] : '\0';
}

void String::setChar(int i, char c) {
    if (i >= 0 && i < length())
        bytes_[static_cast<std::size_t>(i)] = c;
}

int String::find(std::string_view needle, int from) const {
    if (from < 0)
        from = 0;
    // A start equal to the length is allowed, so an empty needle can still match at the end.
    if (from > length())
        return npos;
    // A byte match that begins or ends inside a character is skipped and the search resumes one
    // byte later.
    for (std::size_t pos = bytes_.find(needle, static_cast<std::size_t>(from));
         pos != std::string::npos; pos = bytes_.find(needle, pos + 1)) {
        if (isBoundary(bytes_, pos) && isBoundary(bytes_, pos + needle.size()))
            return static_cast<int>(pos);
    }
    return npos;
}

int String::findChar(char c, int from) const {
    if (from < 0)
        from = 0;
    if (from >= length())
        return npos;
    return find(std::string_view(&c, 1), from);
}

int String::findLastChar(char c) const {
    // The check for 0 keeps pos - 1 from wrapping round to the largest offset, which would restart
    // the search at the end.
    for (std::size_t pos = bytes_.rfind(c); pos != std::string::npos;
         pos = pos ? bytes_.rfind(c, pos - 1) : std::string::npos) {
        if (isBoundary(bytes_, pos) && isBoundary(bytes_, pos + 1))
            return static_cast<int>(pos);
    }
    return npos;
}

int String::findFirstOf(std::string_view set) const {
    for (std::size_t pos = 0; pos < bytes_.size(); pos += charLength(bytes_, pos)) {
        // Only single-byte characters are compared, so a multi-byte character listed in the set is
        // never found.
        if (charLength(bytes_, pos) == 1 && set.find(bytes_[pos]) != std::string_view::npos)
            return static_cast<int>(pos);
    }
    return npos;
}

// Cuts at a byte offset and may split a character; leftWhole is the variant that does not.
String String::left(int n) const {
    if (n <= 0)
        return String();
    return String(view().substr(0, static_cast<std::size_t>(n)));
}

String String::mid(int start) const {
    if (start < 1)
        return *this;
    if (start >= length())
        return String();
    return String(view().substr(static_cast<std::size_t>(start)));
}

String String::mid(int start, int count) const {
    if (start < 0)
        start = 0;
    if (start >= length() || count <= 0)
        return String();
    return String(view().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

String String::right(int n) const {
    // When n exceeds the length the start turns negative and mid returns the whole text; n of 0 or
    // less yields an empty text.
    return mid(length() - n);
}

String String::leftWhole(int maxBytes) const {
    if (maxBytes <= 0)
        return String();
    return String(view().substr(0, wholeCharPrefix(bytes_, static_cast<std::size_t>(maxBytes))));
}

String String::leftChars(int maxChars) const {
    if (maxChars <= 0)
        return String();
    return String(view().substr(0, charPrefix(bytes_, static_cast<std::size_t>(maxChars))));
}

int String::erase(int pos, int count) {
    if (pos < 0) {
        // The part of the range before the text is dropped from the count: erase(-2, 5) removes
        // the first 3 bytes.
        count += pos;
        pos = 0;
    }
    if (pos < length() && count > 0)
        bytes_.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(count));
    return length();
}

void String::insert(int pos, std::string_view text) {
    if (pos < 0)
        pos = 0;
    if (pos > length())
        pos = length();
    bytes_.insert(static_cast<std::size_t>(pos), text);
}

// Only ASCII letters change. Bytes of multi-byte characters lie outside 'A' to 'Z', so they
// survive intact.
void String::toLower() {
    for (char& c : bytes_) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

void String::trimLeadingWhitespace() {
    std::size_t n = bytes_.find_first_not_of(" \r\n\t");
    bytes_.erase(0, n == std::string::npos ? bytes_.size() : n);
}

int String::format(const char* pattern, ...) {
    // Formatting goes to a separate string, so the arguments may point into this very text.
    std::string result;
    va_list args;
    va_start(args, pattern);
    bool ok = formatInto(result, pattern, args);
    va_end(args);
    if (!ok)
        return 0;
    bytes_ = std::move(result);
    return length();
}

bool String::match(std::string_view pattern) const {
    return wildcardMatch(bytes_, pattern);
}

// Example: "abcbd" against "a*bd". After 'a' the star first takes nothing, "b" matches, then 'c'
// fails against 'd'. The star is widened to "b", then to "bc", after which "bd" matches to the
// end.
bool wildcardMatch(std::string_view text, std::string_view pattern) {
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t t = 0, p = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '?') {
            t += charLength(text, t);
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++t;
            ++p;
        } else if (starP != std::string_view::npos) {
            // Retry just after the star, letting it swallow one more whole character. Earlier
            // stars need no retry, because the last one can absorb whatever they could have taken.
            p = starP + 1;
            starT += charLength(text, starT);
            t = starT;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty run; anything else left in the pattern means
    // failure.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::size_t wholeCharPrefix(std::string_view text, std::size_t maxBytes) {
    if (maxBytes >= text.size())
        return text.size();
    // Steps back to the start of the character that the limit would split: a one-byte character
    // followed by a two-byte one, with maxBytes 2, gives 1.
    std::size_t n = maxBytes;
    while (n > 0 && !isBoundary(text, n))
        --n;
    return n;
}

std::size_t charPrefix(std::string_view text, std::size_t maxChars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < maxChars && pos < text.size(); ++n)
        pos += charLength(text, pos);
    return pos;
}

int characterCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text)
        count += !isContinuation(c);
    return count;
}

String formatted(const char* pattern, ...) {
    std::string result;
    va_list args;
    va_start(args, pattern);
    // The success flag is not needed here: on failure result is still empty, so the caller gets an
    // empty text.
    formatInto(result, pattern, args);
    va_end(args);
    return String(std::move(result));
}

void PrintTo(const String& text, std::ostream* out) {
    *out << '"' << text.str() << '"';
}
