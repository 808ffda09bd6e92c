#pragma once

#include "net/NetworkState.h"
#include "window/CredentialsDialog.h"
#include "window/DesktopNotifier.h"
#include "window/FileSaveDialog.h"
#include "window/Platform.h"
#include "window/QtScreen.h"
#include "window/SoundPlayer.h"
#include "window/Tray.h"

#include <string>
#include <vector>

class EndpointSettings;

// The real platform a desktop session runs on: screen, browser, tray, sound, dialogs and
// notifications, owned here and handed to the Application as one Platform. Made after the
// QApplication, which they need.
class DesktopPlatform {
public:
    DesktopPlatform(const EndpointSettings& endpoint, std::vector<std::string> arguments);
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    Platform& platform() { return platform_; }

private:
    QtScreen screen_;
    DesktopBrowser browser_;
    Tray tray_;
    SoundPlayer sound_;
    FileSaveDialog saveDialog_;
    NetworkState network_;
    CredentialsDialog credentials_;
    DesktopNotifier notifier_;
    Platform platform_;
};
