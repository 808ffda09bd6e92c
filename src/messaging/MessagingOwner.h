#pragma once

#include "core/String.h"

#include <functional>

class Frame;
class MessageWindows;
class RecipientList;
class RequestWorker;
class XmlNode;
struct RequestContext;
struct SessionRecord;

// What the compose, contacts and send parts and the message windows need of the main window
// that owns them.
class MessagingOwner {
public:
    // Bytes of the compose text with its terminator.
    static constexpr int composeCapacity = 160;

    virtual ~MessagingOwner() = default;

    // The frame the panels belong to: panel lookup, display mode, posted messages.
    virtual Frame& frame() = 0;
    virtual SessionRecord& session() = 0;
    virtual RequestContext& requestContext() = 0;
    // The common answer check; true when the answer is usable and successful.
    virtual bool processAnswer(const XmlNode& root, bool showErrors) = 0;
    virtual void showError(const String& text, const String& code, int returnPanelId) = 0;
    // Shows the reason of the last failed system call.
    virtual void reportSystemError() = 0;
    virtual void playNewMessageSound() = 0;
    virtual bool setStatusText(const String& text) = 0;
    virtual bool setProductNameStatus() = 0;

    // The compose text itself, bound to the compose panels' message edits.
    virtual String& composeBuffer() = 0;
    virtual void setComposeText(const String& text) = 0;
    // Who the next message goes to.
    virtual RecipientList& recipients() = 0;
    virtual XmlNode& contactsRoot() = 0;
    virtual MessageWindows& messageWindows() = 0;
    // The worker that carries sends.
    virtual RequestWorker& sendWorker() = 0;
    // The worker that carries polls.
    virtual RequestWorker& pollWorker() = 0;
    // The send is over, answered or not: the compose panels' buttons become usable again.
    virtual void sendFinished() = 0;
    // Empties the payment form (a panel was chosen from the compose menu).
    virtual void resetPayment() = 0;
    // Tells the desktop of a received message while the person looks elsewhere; answered runs
    // when they click it (reply: its reply action).
    virtual void notifyNewMessage(const String& sender, const String& text,
                                  std::function<void(bool reply)> answered) = 0;
};
