/*
 * Remembers in present_ whether the icon is in the tray and picks add, modify or remove from it;
 * an unloadable resource counts as 0.
 */
#include "session/TrayRecord.h"

#include "window/TrayIcon.h"

void TrayRecord::set(int iconResource) {
    if (!tray_)
        return;
    if (iconResource == 0 || !tray_->canLoad(iconResource)) {
        if (!present_)
            return;
        tray_->remove();
        present_ = false;
        shownResource_ = 0;
        return;
    }
    const bool done =
        present_ ? tray_->modify(iconResource, tip_.str()) : tray_->add(iconResource, tip_.str());
    present_ = done;
    shownResource_ = done ? iconResource : 0;
}
