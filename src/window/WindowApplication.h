#pragma once

#include "window/Platform.h"

#include <vector>

class Window;

// The one application object of the window layer: the platform, the list of modeless dialogs
// (every panel registers itself) and the message loop. Needs a QApplication to exist.
class WindowApplication {
public:
    explicit WindowApplication(const Platform& platform);
    virtual ~WindowApplication();
    WindowApplication(const WindowApplication&) = delete;
    WindowApplication& operator=(const WindowApplication&) = delete;

    static WindowApplication* instance();

    const Platform& platform() const { return platform_; }

    void addDialog(Window* dialog);
    void removeDialog(Window* dialog);
    const std::vector<Window*>& dialogs() const { return dialogs_; }

    // Runs the message loop until quit(); returns the exit code.
    int runLoop();
    void quit(int exitCode = 0);

private:
    Platform platform_;
    std::vector<Window*> dialogs_;
};
