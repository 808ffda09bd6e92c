#pragma once

#include "core/String.h"

class Frame;
class RequestWorker;
struct SessionRecord;

// What the branding and the about panel need of the main window that owns them.
class BrandingOwner {
public:
    virtual ~BrandingOwner() = default;

    // The frame: panel lookup, posted messages, the status text, the branding picture.
    virtual Frame& frame() = 0;
    virtual SessionRecord& session() = 0;
    // 0 logged out, 1 logged in, -1 away.
    virtual int sessionState() const = 0;
    // The worker that fetches the branding and its picture.
    virtual RequestWorker& brandingWorker() = 0;
    // The name shown when nothing else is, and the tray icon's tip.
    virtual void setProductName(const String& name) = 0;

    // The values the about panel shows.
    virtual int pollIntervalSeconds() const = 0;
    virtual int followThresholdSeconds() const = 0;
    virtual const String& idleLibraryVersion() const = 0;
    virtual unsigned idleMilliseconds() const = 0;
    virtual unsigned hookInstallCount() const = 0;
    // Starts a poll at once; false when none was started.
    virtual bool poll(bool announceOldVersion, bool reportColour) = 0;
};
