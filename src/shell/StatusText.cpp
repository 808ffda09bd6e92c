/*
 * Puts a prefixed notice in the window title and sets a timer that brings back the product name,
 * unless the text is held.
 */
#include "shell/StatusText.h"

#include "window/Window.h"

bool StatusText::set(const String* text) {
    if (held_)
        return false;
    const String& shown = text ? *text : productName_;
    const String next = prefix_ + shown;
    // Repeating the shown text returns before setTimer, so it does not start the notice's 6
    // seconds anew.
    if (next.leftChars(shownCharacters) == text_.leftChars(shownCharacters))
        return true;
    text_ = next;
    window_.setWindowTitle(QString::fromUtf8(text_.text()));
    window_.update();
    if (!(shown == productName_))
        window_.setTimer(fallbackTimer, fallbackMs);
    return true;
}

void StatusText::fallbackExpired() {
    const String fallback = String(" ") + productName_;
    if (!set(&fallback))
        window_.setTimer(fallbackTimer, fallbackMs);
}

void StatusText::setIdlePrefix(bool idleLibraryLoaded, int followThresholdSeconds) {
    if (!idleLibraryLoaded)
        prefix_ = "";
    else
        prefix_ = followThresholdSeconds <= 0 ? "> " : "< ";
}
