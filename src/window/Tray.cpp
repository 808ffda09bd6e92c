/*
 * Keeps one tray icon and turns its activations into clicks. Adding and modifying both end in
 * show, which loads the icon resource and puts it up. The shown_ flag records that this succeeded,
 * and decides which later calls are refused.
 */
#include "window/Tray.h"

#include "window/Resources.h"

#include <QIcon>

Tray::Tray(std::function<bool()> trayAvailable) : trayAvailable_(std::move(trayAvailable)) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         std::optional<Click> click = clickFor(reason);
                         // The handler is looked up at each activation, so it can be set or
                         // replaced at any time; with none set, clicks are dropped.
                         if (click && clickHandler_)
                             clickHandler_(*click);
                     });
}

bool Tray::canLoad(int iconId) const {
    return !loadIconResource(iconId).isNull();
}

bool Tray::add(int iconId, const std::string& tip) {
    if (shown_ || !trayAvailable_())
        return false;
    return show(iconId, tip);
}

bool Tray::modify(int iconId, const std::string& tip) {
    // Only shown_ counts here: the tray's availability is not asked again after add.
    if (!shown_)
        return false;
    return show(iconId, tip);
}

bool Tray::remove() {
    if (!shown_)
        return false;
    icon_.hide();
    shown_ = false;
    return true;
}

void Tray::setClickHandler(ClickHandler handler) {
    clickHandler_ = std::move(handler);
}

std::optional<TrayIcon::Click> Tray::clickFor(QSystemTrayIcon::ActivationReason reason) {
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

bool Tray::show(int iconId, const std::string& tip) {
    QIcon icon = loadIconResource(iconId);
    // Checked before icon_ is touched, so a failed modify keeps the old icon and tip, and a failed
    // add leaves shown_ false.
    if (icon.isNull())
        return false;
    icon_.setIcon(icon);
    icon_.setToolTip(QString::fromStdString(tip));
    icon_.show();
    shown_ = true;
    return true;
}
