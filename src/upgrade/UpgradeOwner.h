#pragma once

#include "core/String.h"

class Frame;
class RequestWorker;
struct SessionRecord;

// What the self-upgrade needs of the main window that owns it.
class UpgradeOwner {
public:
    virtual ~UpgradeOwner() = default;

    // The frame: status text, timers, posted commands, the platform.
    virtual Frame& frame() = 0;
    virtual SessionRecord& session() = 0;
    virtual bool paymentOpen() const = 0;
    // While set, no poll and no further upgrade starts.
    virtual bool upgradeInProgress() const = 0;
    virtual void setUpgradeInProgress(bool running) = 0;
    virtual RequestWorker& executableWorker() = 0;
    virtual RequestWorker& moduleWorker() = 0;

    virtual bool setStatusText(const String& text) = 0;
    virtual bool setProductNameStatus() = 0;
    virtual void showError(const String& text, const String& code, int returnPanelId) = 0;
    virtual void reportSystemError() = 0;

    // The idle-hook library: released before its file or the program's is replaced.
    virtual bool loadIdleHooks() = 0;
    virtual bool removeIdleHooks() = 0;
    virtual const String& idleLibraryVersion() const = 0;

    virtual void removeTrayIcon() = 0;
    // Ends the session here and with the service; nothing when logged out.
    virtual void logout() = 0;
};
