#pragma once

#include "window/Platform.h"

// The primary display.
class QtScreen : public Screen {
public:
    int width() const override;
    int height() const override;
};

// The desktop's URL handler.
class DesktopBrowser : public Browser {
public:
    void openUrl(const String& url) override;
};
