#include "messaging/MessageSender.h"

#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "messaging/CommonAnswer.h"
#include "messaging/RecipientList.h"
#include "messaging/SendRecord.h"
#include "session/MainWindow.h"
#include "session/Messages.h"
#include "shell/Panel.h"
#include "shell/Skin.h"

namespace {

constexpr int sendKind = 11;
constexpr int composePanels[] = {115, 118};

} // namespace

MessageSender::MessageSender(MainWindow& main) : main_(main) {}

void MessageSender::send() {
    const bool power = main_.displayMode() >= 2;
    if (main_.recipients().isEmpty()) {
        main_.post(MSG_SHOW_PANEL, power ? 138 : 129, 0);
        return;
    }
    RequestWorker& worker = main_.worker(MainWindow::SendWorker);
    if (worker.busy())
        return;
    for (int id : composePanels) {
        if (Panel* panel = main_.findPanel(id))
            panel->post(MSG_SEND_STARTED, 0, 0);
    }
    const String text = main_.composeText();
    SendTargets targets;
    appendPendingRecord(main_.outbox(), text, main_.recipients(), nowText(), targets);
    const SessionRecord& session = main_.session();
    const unsigned sci = static_cast<unsigned>(skin::skinColourIndex(skin::skinColour()));
    const String body = sendBody(session.profile.cn.str(), session.skey, text, sci, targets);
    const String url =
        formatted("%s%s/dsms.asp", session.serverBase.text(), session.serverDirectory.text());
    worker.discardAnswer();
    worker.start(url, &main_, MSG_REQUEST_DONE, sendKind, 0, body, 0, 1);
    main_.setComposeText(String());
    main_.recipients().clear();
}

void MessageSender::finished() {
    for (int id : composePanels) {
        if (Panel* panel = main_.findPanel(id))
            panel->post(MSG_SEND_FINISHED, 0, 0);
    }
}

void MessageSender::giveUp(const char* text) {
    main_.showError(text, String(), 0);
    finished();
}

void MessageSender::handleAnswer(RequestWorker& worker) {
    if (worker.answerLength() == 0) {
        if (!worker.retry())
            giveUp("unable 2 contact zup service\r\n");
        return;
    }
    String text(worker.answer());
    XmlNode root;
    const bool html = text.find("<HTML>") >= 0 || text.find("<html>") >= 0;
    if (html || !root.parse(text)) {
        if (!worker.retry()) {
            main_.statusText().setHeld(false);
            giveUp("unable 2 connect 2 zup service\r\n");
        }
        return;
    }
    if (!commonAnswer(main_, root, true)) {
        if (worker.retry())
            return;
        finished();
    }
    answerArrived(root);
}

void MessageSender::answerArrived(const XmlNode& root) {
    main_.setStatusText("sent");
    main_.post(MSG_SHOW_PANEL, main_.displayMode() >= 2 ? 118 : 115, 0);
    applySendAnswer(main_.outbox(), root, nowText());
    finished();
    if (Panel* messages = main_.findPanel(142))
        messages->refresh();
}
