#pragma once

#include "core/String.h"

#include <cstring>
#include <string_view>

// A zero-terminated text of at most Width - 1 characters, in a field wide enough for that many
// characters of UTF-8 whole (four bytes each). A longer text is cut after its last character
// that fits, so nothing overruns the field.
template <int Width> class FixedText {
    static_assert(Width > 1);

public:
    static constexpr int kWidth = Width; // in characters, the terminator included

    FixedText() { clear(); }
    FixedText(std::string_view text) { set(text); }

    void set(std::string_view text) {
        // Invalid UTF-8 may run longer than four bytes a character: the bytes still bound it.
        const std::size_t n =
            wholeCharPrefix(text.substr(0, charPrefix(text, Width - 1)), kBytes - 1);
        std::memcpy(bytes_, text.data(), n);
        std::memset(bytes_ + n, 0, kBytes - n);
    }
    void clear() { std::memset(bytes_, 0, kBytes); }

    const char* text() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    String str() const { return String(view()); }
    bool isEmpty() const { return bytes_[0] == '\0'; }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

private:
    static constexpr std::size_t kBytes = std::size_t(Width - 1) * 4 + 1;
    char bytes_[kBytes];
};
