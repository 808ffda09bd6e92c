#pragma once

#include "core/String.h"

class MessagingOwner;
class XmlNode;

// Sending the compose text to the recipients: the pending outbox record, the dsms.asp request on
// the main window's send worker, and its answer, which stamps the record.
class MessageSender {
public:
    // The kind of the send request, which the main window's answer handler switches on.
    static constexpr int kSendKind = 11;

    explicit MessageSender(MessagingOwner& main);

    // MSG_SEND: without recipients the picker is shown instead; a running send ignores it.
    void send();
    // The send's own steps once the main window has checked and processed its answer: "sent",
    // the oldest pending record stamped, the buttons usable again.
    void answerArrived(const XmlNode& root);
    // The send never reached the service, or the service refused it whole: its record is
    // marked failed with the reason, and no answer is awaited for it.
    void failed(const String& code, const String& reason);

private:
    MessagingOwner& main_;
};
