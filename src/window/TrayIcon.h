#pragma once

#include <functional>
#include <string>

// The notification-area icon as the desktop offers it: one icon that is added, then modified,
// then deleted. Each call reports whether the desktop accepted it; a refused call changes nothing.
class TrayIcon {
public:
    enum class Click { Left, Right, Middle, Double }; // a button released on the icon
    using ClickHandler = std::function<void(Click)>;

    virtual ~TrayIcon() = default;

    // Whether the desktop has a tray to show an icon in.
    virtual bool available() const = 0;
    // Whether the program carries that icon resource and it can be shown.
    virtual bool canLoad(int iconId) const = 0;
    // Refused while an icon is shown, without a tray on the desktop, or for an icon that cannot
    // be loaded.
    virtual bool add(int iconId, const std::string& tip) = 0;
    // Refused while no icon is shown, or for an icon that cannot be loaded.
    virtual bool modify(int iconId, const std::string& tip) = 0;
    // Refused while no icon is shown.
    virtual bool remove() = 0;
    // Called on the user-interface thread for every click on the icon.
    virtual void setClickHandler(ClickHandler handler) = 0;
};
