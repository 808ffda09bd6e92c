#pragma once

#include "core/String.h"

class MessagingOwner;
class RequestWorker;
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
    // The service refused the send whole: its record is marked failed with the reason, and no
    // answer is awaited for it.
    void failed(const String& code, const String& reason);
    // The send ended without an answer it can use: never sent, cut off, or answered with
    // nothing readable. Its record is marked failed with the transfer's reason, so that no
    // later send's answer is taken for it, and the person sees it and can send it again.
    void unanswered(const RequestWorker& worker);

private:
    MessagingOwner& main_;
};
