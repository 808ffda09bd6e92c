#pragma once

#include "core/String.h"

class Frame;
class RequestWorker;
class XmlNode;
struct ProfileRecord;
struct RequestContext;
struct SessionRecord;

// What the account panels (registration, PIN, setup, packages and payment) and the profile saves
// need of the main window that owns them.
class AccountOwner {
public:
    virtual ~AccountOwner() = default;

    // The frame the panels belong to: panel lookup, the current panel, session state, posted
    // messages.
    virtual Frame& frame() = 0;
    // The live session and profile.
    virtual SessionRecord& session() = 0;
    // The copy of the profile that the setup tabs edit.
    virtual ProfileRecord& editedProfile() = 0;
    virtual RequestContext& requestContext() = 0;
    // The worker that carries the setup's saves.
    virtual RequestWorker& profileSaveWorker() = 0;
    // The common answer check; true when the answer is usable and successful.
    virtual bool processAnswer(const XmlNode& root, bool showErrors) = 0;
    virtual void showError(const String& text, const String& code, int returnPanelId) = 0;
    virtual void setSessionState(int state) = 0;
    virtual bool setStatusText(const String& text) = 0;
    virtual bool setProductNameStatus() = 0;
    // The follow-when-away threshold in force, in seconds (-300 for never).
    virtual int followThresholdSeconds() const = 0;
    virtual void forgetAutoLoginKey() = 0;
    // The account options: the transaction key of the purchase under way and the secure sites.
    virtual XmlNode& accountTree() = 0;
    // While set, the away check and an announced upgrade wait.
    virtual void setPaymentOpen(bool open) = 0;
    // A text window of the main window, cascaded from the last one.
    virtual void openTextWindow(const String& text) = 0;
    // Opens the page in the browser and puts the window back in place after it.
    virtual void openPage(const String& url) = 0;
    // The verification page of the payment site's seal.
    virtual String sealVerificationUrl() const = 0;
    // The new-message sound once, whatever the account's sound setting; returns when it ends.
    virtual void playMessageSound() = 0;
};
