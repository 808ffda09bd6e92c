#pragma once

#include "core/String.h"

#include <string>
#include <vector>

class Clock;
class CredentialsPrompt;
class EndpointSettings;
class NetworkState;
class SavePathDialog;
class SoundOutput;
class TrayIcon;

// The display the windows are kept on.
class Screen {
public:
    virtual ~Screen() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// Opens an address in the user's browser.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void openUrl(const String& url) = 0;
};

// Starts another program without waiting for it (the upgrade copy that restarts the program).
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool start(const std::string& path, const std::vector<std::string>& args) = 0;
};

// Mouse messages a tray click reports in lParam of MSG_TRAY.
inline constexpr long TRAY_LEFT_BUTTON_UP = 0x0202;
inline constexpr long TRAY_RIGHT_BUTTON_UP = 0x0205;

// Everything of the platform that the program reaches, handed to the Application.
// Production wires the real parts; tests wire recording doubles for what a person sees or hears.
struct Platform {
    Screen* screen = nullptr;
    Browser* browser = nullptr;
    TrayIcon* tray = nullptr;
    SoundOutput* sound = nullptr;
    const Clock* clock = nullptr;
    // Where the service is and whether the machine is online: both required.
    const EndpointSettings* endpoint = nullptr;
    NetworkState* network = nullptr;
    CredentialsPrompt* credentialsPrompt = nullptr;
    SavePathDialog* saveDialog = nullptr;
    // The idle-hook library; empty for the one in the program's own folder, as production runs.
    std::string idleLibraryPath;
    // The folder the program runs from and upgrades; empty for the executable's own.
    std::string programFolder;
    // The program's command line after its name: options and the restart parameters.
    std::vector<std::string> arguments;
    // Null for the system's.
    ProgramLauncher* launcher = nullptr;
    // Milliseconds each step of a blocking animation or wait sleeps; tests may shorten them.
    int slideStepMs = 4;
    int helpPlacementDelayMs = 1000;
};
