#pragma once

#include "core/String.h"

class Window;

// The status text of the caption band: short notices that fall back to the product name.
class StatusText {
public:
    static constexpr unsigned fallbackTimer = 2; // TIMER_STATUS_TEXT
    static constexpr int fallbackMs = 6000;
    static constexpr int shownCharacters = 260;

    explicit StatusText(Window& window) : window_(window) {}

    // Shows text (the product name when null). False, changing nothing, while the text is held.
    bool set(const String* text);
    // The fallback timer expired: " " + product name, or try again later while held.
    void fallbackExpired();

    const String& text() const { return text_; }
    bool held() const { return held_; }
    void setHeld(bool held) { held_ = held; }
    const String& productName() const { return productName_; }
    void setProductName(const String& name) { productName_ = name; }
    // The idle library prefixes "> " (threshold "never" or below 0) or "< "; none without it.
    void setIdlePrefix(bool idleLibraryLoaded, int followThresholdSeconds);

private:
    Window& window_;
    String text_;
    String productName_{"pelmix"};
    String prefix_;
    bool held_ = false;
};
