#pragma once

#include "core/String.h"

#include <cstring>
#include <string_view>

// A zero-terminated text in a field of Width bytes: at most Width - 1 bytes of text. A longer
// text is cut to fit, never inside a character, so nothing overruns the field.
template <int Width> class FixedText {
    static_assert(Width > 1);

public:
    static constexpr int kWidth = Width;

    FixedText() { clear(); }
    FixedText(std::string_view text) { set(text); }

    void set(std::string_view text) {
        std::size_t n = wholeCharPrefix(text, Width - 1);
        std::memcpy(bytes_, text.data(), n);
        std::memset(bytes_ + n, 0, Width - n);
    }
    void clear() { std::memset(bytes_, 0, Width); }

    const char* text() const { return bytes_; }
    std::string_view view() const { return bytes_; }
    String str() const { return String(view()); }
    bool isEmpty() const { return bytes_[0] == '\0'; }

    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

private:
    char bytes_[Width];
};
