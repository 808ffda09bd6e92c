#pragma once

#include "core/String.h"

class TrayIcon;

// The notification-area icon record: one icon (id 150) whose picture follows the state.
class TrayRecord {
public:
    static constexpr int iconId = 150;
    static constexpr int tipCapacity = 64;

    explicit TrayRecord(TrayIcon* tray) : tray_(tray) {}

    // Shows icon resource iconResource (0 removes the icon). The first call adds the icon,
    // later ones modify it; a refused add or modify forgets it, so the next call adds anew.
    void set(int iconResource);
    // Whether an icon is in the tray as far as the record knows.
    bool present() const { return present_; }
    int shownResource() const { return shownResource_; }
    void setTip(const String& tip) { tip_ = tip.leftChars(tipCapacity - 1); }
    const String& tip() const { return tip_; }

private:
    TrayIcon* tray_;
    String tip_{"pelmix"};
    bool present_ = false;
    int shownResource_ = 0;
};
