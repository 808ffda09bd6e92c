#include "session/TrayRecord.h"

#include "platform/qt/Platform.h"
#include "platform/qt/Resources.h"

void TrayRecord::set(int iconResource) {
    if (!tray_)
        return;
    const QIcon icon = iconResource != 0 ? loadIconResource(iconResource) : QIcon();
    if (icon.isNull()) {
        if (!present_)
            return;
        tray_->deleteIcon();
        present_ = false;
        shownResource_ = 0;
        return;
    }
    const QString tip = QString::fromUtf8(tip_.text());
    const bool done = present_ ? tray_->modifyIcon(icon, tip) : tray_->addIcon(icon, tip);
    // A refused add or modify forgets the icon, so that the next change adds it anew.
    present_ = done;
    shownResource_ = done ? iconResource : 0;
}
