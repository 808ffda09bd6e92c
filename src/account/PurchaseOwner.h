#pragma once

#include "core/String.h"

class Frame;
class XmlNode;
struct RequestContext;
struct SessionRecord;

// What the packages and payment panels need of the main window that owns them.
class PurchaseOwner {
public:
    virtual ~PurchaseOwner() = default;

    // The frame the panels belong to: panel lookup, the current panel, posted messages.
    virtual Frame& frame() = 0;
    // The live session and profile.
    virtual SessionRecord& session() = 0;
    virtual RequestContext& requestContext() = 0;
    // The common answer check; true when the answer is usable and successful.
    virtual bool processAnswer(const XmlNode& root, bool showErrors) = 0;
    virtual void showError(const String& text, const String& code, int returnPanelId) = 0;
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
};
