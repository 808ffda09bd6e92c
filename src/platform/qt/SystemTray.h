#pragma once

#include <QIcon>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

// The notification-area icon on QSystemTrayIcon: one icon that is added, then modified, then
// deleted. Like the shell it stands in for, it reports whether it took each call and refuses to
// add a second icon or to change or delete a missing one; a refused call changes nothing.
class SystemTray {
public:
    enum class Click { Left, Right, Middle, Double }; // a button released on the icon
    using ClickHandler = std::function<void(Click)>;

    // Whether the desktop has a tray is asked at every add; tests pass their own answer.
    explicit SystemTray(
        std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);

    // Refused while an icon is shown, without a tray on the desktop, or for a null icon.
    bool addIcon(const QIcon& icon, const QString& tip);
    // Refused while no icon is shown, or for a null icon.
    bool modifyIcon(const QIcon& icon, const QString& tip);
    // Refused while no icon is shown.
    bool deleteIcon();
    // Called on the user-interface thread for every click on the icon.
    void setClickHandler(ClickHandler handler);

    // The click a tray activation stands for; none for activations that are no click.
    static std::optional<Click> clickFor(QSystemTrayIcon::ActivationReason reason);

private:
    bool show(const QIcon& icon, const QString& tip);

    std::function<bool()> trayAvailable_;
    QSystemTrayIcon icon_;
    bool shown_ = false;
    ClickHandler clickHandler_;
};
