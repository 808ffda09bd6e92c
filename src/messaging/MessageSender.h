#pragma once

class MainWindow;
class XmlNode;

// Sending the compose text to the recipients: the pending outbox record, the dsms.asp request on
// the main window's send worker, and its answer, which stamps the record.
class MessageSender {
public:
    explicit MessageSender(MainWindow& main);

    // MSG_SEND: without recipients the picker is shown instead; a running send ignores it.
    void send();
    // The send's own steps once the main window has checked and processed its answer: "sent",
    // the oldest pending record stamped, the buttons usable again.
    void answerArrived(const XmlNode& root);

private:
    MainWindow& main_;
};
