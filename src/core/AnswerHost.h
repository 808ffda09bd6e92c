#pragma once

#include "core/String.h"

struct SessionRecord;

// What the common answer processing changes outside the session record: the main window's
// state, its timers, the error panel, the login panel and the settings store.
class AnswerHost {
public:
    virtual ~AnswerHost() = default;

    virtual SessionRecord& session() = 0;
    // 0 logged out, 1 logged in, -1 away.
    virtual void setSessionState(int state) = 0;
    // Takes the new poll period and re-arms the poll timer with it.
    virtual void setPollInterval(int seconds) = 0;
    virtual int followThresholdSeconds() const = 0;
    virtual void setFollowThresholdSeconds(int seconds) = 0;
    virtual void startSubscriptionCountdown() = 0;
    virtual void setColourScheme(int scheme) = 0;
    virtual void showError(const String& text, const String& code, int returnPanel) = 0;
    // A notice of the service (a reminder mailed, a PIN sent): shown as an error is, but not
    // called one.
    virtual void showNotice(const String& text) = 0;
    // Ends the session locally and with the service.
    virtual void logout() = 0;
    // Asks the login panel to log in again at once.
    virtual void requestLogin() = 0;
    virtual void showPanel(int templateId) = 0;
    virtual void storeAutoLoginKey(const String& akey) = 0;
    virtual void forgetAutoLoginKey() = 0;
};
