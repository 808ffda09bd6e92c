/*
 * Turns the compose text and the recipients into a pending outbox record and a request on the send
 * worker, then stamps or fails a record when the outcome is known. The record is written before
 * the request starts, so an outcome finds it in the outbox. A send without a usable answer is
 * given an error code and then takes the same path as a refusal. Both outcomes tell the owner that
 * the send is finished and refresh the messages panel.
 */
#include "messaging/MessageSender.h"

#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "messaging/SendRecord.h"
#include "net/InternetErrors.h"
#include "net/RequestWorker.h"
#include "platform/Clock.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "shell/Panel.h"
#include "shell/Skin.h"

MessageSender::MessageSender(MessagingOwner& main) : main_(main) {}

void MessageSender::send() {
    const bool power = main_.frame().displayMode() >= 2;
    if (main_.recipients().isEmpty()) {
        main_.frame().post(MSG_SHOW_PANEL, power ? 138 : 129, 0);
        return;
    }
    RequestWorker& worker = main_.sendWorker();
    // Tested before anything is changed, so the compose text and the recipients survive a click
    // during a running send.
    if (worker.answerPending())
        return;
    if (main_.composeBuffer().isEmpty()) {
        // The service refuses an empty message; nothing goes out, and the caption says why.
        main_.setStatusText("the message is empty");
        return;
    }
    for (int id : {115, 118}) {
        if (Panel* panel = main_.frame().findPanel(id))
            panel->post(MSG_SEND_STARTED, 0, 0);
    }
    const String text = main_.composeBuffer();
    SendTargets targets;
    // Goes before sendBody, which needs the targets gathered here.
    appendPendingRecord(main_.messageWindows().messageStores().outbox(), text, main_.recipients(),
                        nowText(), targets);
    const SessionRecord& session = main_.session();
    const unsigned sci = static_cast<unsigned>(skin::skinColourIndex(skin::skinColour()));
    const String body = sendBody(session.profile.cn.str(), session.skey, text, sci, targets);
    const String url =
        formatted("%s%s/dsms.asp", session.serverBase.text(), session.serverDirectory.text());
    worker.discardAnswer();
    worker.start(url, &main_.frame(), MSG_REQUEST_DONE, kSendKind, 0, body, 0, 1);
    // The record and the request body already hold the text and the recipients, so both can be
    // emptied for the next message.
    main_.setComposeText(String());
    main_.recipients().clear();
}

void MessageSender::answerArrived(const XmlNode& root) {
    main_.setStatusText("sent");
    main_.frame().post(MSG_SHOW_PANEL, main_.frame().displayMode() >= 2 ? 118 : 115, 0);
    applySendAnswer(main_.messageWindows().messageStores().outbox(), root, nowText());
    main_.sendFinished();
    if (Panel* messages = main_.frame().findPanel(142))
        messages->refresh();
}

void MessageSender::failed(const String& code, const String& reason) {
    markSendFailed(main_.messageWindows().messageStores().outbox(), code, reason, nowText());
    main_.sendFinished();
    if (Panel* messages = main_.frame().findPanel(142))
        messages->refresh();
}

void MessageSender::unanswered(const RequestWorker& worker) {
    // The worker's own error code comes first. When it is 0, a request that never went out counts
    // as a failed connection, and one that did as an invalid response.
    unsigned code = worker.errorCode();
    if (code == 0)
        code = worker.neverSent() ? InternetError::CannotConnect
                                  : InternetError::InvalidServerResponse;
    failed(formatted("%u", code), internetErrorText(code));
}
