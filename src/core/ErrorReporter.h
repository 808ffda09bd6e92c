#pragma once

#include "core/String.h"

// Shows a failure text to the user (the error panel). Request threads call it, so an
// implementation hands the text to the user-interface thread and returns without waiting.
class ErrorReporter {
public:
    virtual ~ErrorReporter() = default;
    virtual void showError(const String& text) = 0;
};
