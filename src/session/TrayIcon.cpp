/*
 * Adds, modifies or removes one tray icon so that it matches the requested resource; 0 or an icon
 * that fails to load removes it.
 */
#include "session/TrayIcon.h"

#include "platform/qt/Platform.h"
#include "platform/qt/Resources.h"

void TrayIcon::set(int iconResource) {
    if (!tray_)
        return;
    const QIcon icon = iconResource != 0 ? loadIconResource(iconResource) : QIcon();
    if (icon.isNull()) {
        if (!present_)
            return;
        tray_->deleteIcon(iconId);
        present_ = false;
        shownResource_ = 0;
        return;
    }
    // After a refusal the next call adds instead of modifying.
    const bool done = present_ ? tray_->modifyIcon(iconId, icon, tip_, &owner_)
                               : tray_->addIcon(iconId, icon, tip_, &owner_);
    present_ = done;
    shownResource_ = done ? iconResource : 0;
}
