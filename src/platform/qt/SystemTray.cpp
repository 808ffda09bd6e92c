/*
 * Keeps one notification-area icon together with shown_, which decides the calls that are
 * accepted. addIcon() and modifyIcon() differ in the state they require and then share show().
 * Qt's activations go through clickFor() to the handler.
 */
#include "platform/qt/SystemTray.h"

SystemTray::SystemTray(std::function<bool()> trayAvailable)
    : trayAvailable_(std::move(trayAvailable)) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         std::optional<Click> click = clickFor(reason);
                         // The handler may not be set yet, and calling an empty std::function
                         // throws.
                         if (click && clickHandler_)
                             clickHandler_(*click);
                     });
}

bool SystemTray::addIcon(const QIcon& icon, const QString& tip) {
    // The desktop is asked only when no icon is shown.
    if (shown_ || !trayAvailable_())
        return false;
    return show(icon, tip);
}

bool SystemTray::modifyIcon(const QIcon& icon, const QString& tip) {
    if (!shown_)
        return false;
    return show(icon, tip);
}

bool SystemTray::deleteIcon() {
    if (!shown_)
        return false;
    icon_.hide();
    shown_ = false;
    return true;
}

void SystemTray::setClickHandler(ClickHandler handler) {
    clickHandler_ = std::move(handler);
}

std::optional<SystemTray::Click> SystemTray::clickFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return Click::Left;
    case QSystemTrayIcon::Context:
        return Click::Right;
    case QSystemTrayIcon::MiddleClick:
        return Click::Middle;
    case QSystemTrayIcon::DoubleClick:
        return Click::Double;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}

bool SystemTray::show(const QIcon& icon, const QString& tip) {
    // The null test comes before any change, so a refused modification leaves the earlier icon and
    // tip in place.
    if (icon.isNull())
        return false;
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
    shown_ = true;
    return true;
}
