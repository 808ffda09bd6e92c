#include "messaging/MessageSender.h"

#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "messaging/RecipientList.h"
#include "messaging/SendRecord.h"
#include "session/MainWindow.h"
#include "session/Messages.h"
#include "shell/Panel.h"
#include "shell/Skin.h"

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
    for (int id : {115, 118}) {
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
    worker.start(url, &main_, MSG_REQUEST_DONE, MainWindow::kSendKind, 0, body, 0, 1);
    main_.setComposeText(String());
    main_.recipients().clear();
}

void MessageSender::answerArrived(const XmlNode& root) {
    main_.setStatusText("sent");
    main_.post(MSG_SHOW_PANEL, main_.displayMode() >= 2 ? 118 : 115, 0);
    applySendAnswer(main_.outbox(), root, nowText());
    main_.sendFinished();
    if (Panel* messages = main_.findPanel(142))
        messages->refresh();
}
