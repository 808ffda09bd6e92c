#pragma once

#include "window/TrayIcon.h"

#include <QSystemTrayIcon>

#include <functional>
#include <optional>

// The notification-area icon on QSystemTrayIcon, showing the program's icon resources by number.
// Like the shell it stands in for, it refuses to add a second icon or to change a missing one.
class Tray final : public TrayIcon {
public:
    // The desktop's tray is asked for at every add; tests pass their own answer.
    explicit Tray(std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);

    bool available() const override { return trayAvailable_(); }
    bool canLoad(int iconId) const override;
    bool add(int iconId, const std::string& tip) override;
    bool modify(int iconId, const std::string& tip) override;
    bool remove() override;
    void setClickHandler(ClickHandler handler) override;

    // The click a tray activation stands for; none for activations that are no click.
    static std::optional<Click> clickFor(QSystemTrayIcon::ActivationReason reason);

private:
    bool show(int iconId, const std::string& tip);

    std::function<bool()> trayAvailable_;
    QSystemTrayIcon icon_;
    bool shown_ = false;
    ClickHandler clickHandler_;
};
