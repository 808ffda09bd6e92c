#pragma once

#include "core/String.h"

class MessageStores;
class SavePathDialog;
class XmlNode;
struct RequestContext;
struct SessionRecord;

// What the message windows need of the main window: the stores, the session, the request
// machinery, the error panel, the compose text and recipients, the names of numbers, and the
// other message windows.
class MessagingHost {
public:
    virtual ~MessagingHost() = default;

    virtual MessageStores& messageStores() = 0;
    virtual SessionRecord& session() = 0;
    virtual RequestContext& requestContext() = 0;
    // The common answer check; true when the answer is usable and successful.
    virtual bool processAnswer(const XmlNode& root, bool showErrors) = 0;
    virtual void showError(const String& text) = 0;
    // Shows the reason of the last failed system call.
    virtual void reportSystemError() = 0;
    virtual SavePathDialog* saveDialog() = 0;
    virtual void playNewMessageSound() = 0;

    virtual void setComposeText(const String& text) = 0;
    // The recipient list becomes this one entry.
    virtual void setOnlyRecipient(const String& msisdn, const String& ctGUID) = 0;
    // The contact list; null before it exists.
    virtual const XmlNode* contacts() = 0;
    virtual String nameByNumberTail(const XmlNode& element, bool shortForm) = 0;
    virtual String nameByNationalNumber(const XmlNode& element, bool shortForm) = 0;
    virtual String recipientsSummary(const XmlNode& message, bool shortForm) = 0;

    // The other message windows.
    virtual void openViewer(XmlNode& message) = 0;
    virtual void showDeliveryStatus(XmlNode& message) = 0;
    virtual void refreshMessages() = 0;
    // The sent view, for the delivery notice's click.
    virtual void showSentMessages() = 0;
};
