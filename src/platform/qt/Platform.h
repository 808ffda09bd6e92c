#pragma once

#include "core/String.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <span>

class Clock;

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

// The notification-area icon: one icon that is added, then modified, then deleted. Each call
// reports whether the desktop took it; a refused call changes nothing.
class Tray {
public:
    enum class Click { Left, Right, Middle, Double }; // a button released on the icon
    using ClickHandler = std::function<void(Click)>;

    virtual ~Tray() = default;
    virtual bool addIcon(const QIcon& icon, const QString& tip) = 0;
    virtual bool modifyIcon(const QIcon& icon, const QString& tip) = 0;
    virtual bool deleteIcon() = 0;
    // Called on the user-interface thread for every click on the icon.
    virtual void setClickHandler(ClickHandler handler) = 0;
};

// Plays a WAVE file and returns when it has finished; false, silently, for bytes that are no
// playable WAVE or when no sound server runs.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual bool playWave(std::span<const unsigned char> wave) = 0;
};

// Mouse messages a tray click reports in lParam of MSG_TRAY.
inline constexpr long TRAY_LEFT_BUTTON_UP = 0x0202;
inline constexpr long TRAY_RIGHT_BUTTON_UP = 0x0205;

// Everything of the platform that the program reaches, handed to the Application.
// Production wires the real parts; tests wire recording doubles for what a person sees or hears.
struct Platform {
    Screen* screen = nullptr;
    Browser* browser = nullptr;
    Tray* tray = nullptr;
    SoundPlayer* sound = nullptr;
    const Clock* clock = nullptr;
    // Milliseconds each step of a blocking animation or wait sleeps; tests may shorten them.
    int slideStepMs = 4;
    int helpPlacementDelayMs = 1000;
};
