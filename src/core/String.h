#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

// The one text type of the program: an owned byte string in UTF-8, never null.
// Positions and counts are byte offsets; "not found" is -1. Searches only match
// at character boundaries, so a hit never starts or ends inside a character.
class String {
public:
    static constexpr int npos = -1;

    String() = default;
    String(const char* text) : bytes_(text ? text : "") {}
    String(std::string_view text) : bytes_(text) {}
    explicit String(std::string text) : bytes_(std::move(text)) {}

    String& operator=(const char* text);
    String& operator+=(const String& other);
    String& operator+=(const char* text);
    String& operator+=(char c);
    friend String operator+(String a, const String& b) { return a += b; }

    friend bool operator==(const String& a, const String& b) { return a.bytes_ == b.bytes_; }
    friend bool operator==(const String& a, const char* b) { return a.bytes_ == (b ? b : ""); }
    friend bool operator<(const String& a, const String& b) { return a.bytes_ < b.bytes_; }

    int length() const { return static_cast<int>(bytes_.size()); }
    bool isEmpty() const { return bytes_.empty(); }
    const char* text() const { return bytes_.c_str(); }
    std::string_view view() const { return bytes_; }
    const std::string& str() const { return bytes_; }
    // Moves the bytes out, leaving the empty text.
    std::string takeBytes() { return std::exchange(bytes_, std::string()); }

    // The byte at i; 0 outside the text.
    char charAt(int i) const;
    // Ignored outside the text.
    void setChar(int i, char c);

    int find(std::string_view needle, int from = 0) const;
    int findChar(char c, int from = 0) const;
    int findLastChar(char c) const;
    int findFirstOf(std::string_view set) const;

    String left(int n) const;
    String mid(int start) const;
    String mid(int start, int count) const;
    String right(int n) const;
    // The longest prefix of at most maxBytes bytes that ends on a character boundary.
    String leftWhole(int maxBytes) const;
    // The first maxChars characters (code points), or the whole text when it is shorter.
    String leftChars(int maxChars) const;

    int erase(int pos, int count);
    void insert(int pos, std::string_view text);
    void toLower();
    void trimLeadingWhitespace();

    // printf-style; the buffer starts at 32 bytes and doubles until the result fits.
    // Returns the new length, or 0 (text unchanged) when no buffer can be had.
    int format(const char* pattern, ...) __attribute__((format(printf, 2, 3)));

    // Whole-text wildcard match: '?' is one character, '*' any run.
    bool match(std::string_view pattern) const;

private:
    std::string bytes_;
};

// Whether two texts of a few bytes (names, tags) are equal: a word from each end, overlapping
// when shorter than two, costs less than calling memcmp or a loop whose end is mispredicted.
inline bool sameShortText(std::string_view a, std::string_view b) {
    const auto word = [](const char* bytes, auto zero) {
        decltype(zero) w;
        std::memcpy(&w, bytes, sizeof w);
        return w;
    };
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (word(x + i, std::uint64_t()) != word(y + i, std::uint64_t()))
                return false;
        }
        return word(x + n - 8, std::uint64_t()) == word(y + n - 8, std::uint64_t());
    }
    if (n >= 4)
        return word(x, std::uint32_t()) == word(y, std::uint32_t()) &&
               word(x + n - 4, std::uint32_t()) == word(y + n - 4, std::uint32_t());
    for (std::size_t i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// Wildcard match of a whole text against a pattern of '?' and '*'.
bool wildcardMatch(std::string_view text, std::string_view pattern);

// Length of the longest prefix of text within maxBytes that does not split a character.
std::size_t wholeCharPrefix(std::string_view text, std::size_t maxBytes);
// Length in bytes of the first maxChars characters (code points) of text.
std::size_t charPrefix(std::string_view text, std::size_t maxChars);
// Characters (code points) in a UTF-8 text: continuation bytes do not count.
int characterCount(std::string_view text);

// The printf-style formatting of the values into a new String.
String formatted(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// Lets test frameworks print a String as its text.
void PrintTo(const String& text, std::ostream* out);
