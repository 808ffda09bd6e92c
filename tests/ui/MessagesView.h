#pragma once

#include "Doubles.h"
#include "messaging/MessagesPanel.h"
#include "shell/Controls.h"

// Shows the messages panel's sent view, or its received view as the radio button does.
inline void showMessagesView(MessagesPanel& messages, bool sent) {
    if (sent) {
        messages.showSentView();
    } else {
        setControlChecked(messages.control(MessagesPanel::receivedId), true);
        messages.sendCommand(MessagesPanel::receivedId);
    }
    pump();
}
