#pragma once

class MainWindow;
class RequestWorker;
class XmlNode;

// Sending the compose text to the recipients: the pending outbox record, the dsms.asp request on
// the main window's send worker, and its answer, which stamps the record.
class MessageSender {
public:
    explicit MessageSender(MainWindow& main);

    // MSG_SEND: without recipients the picker is shown instead; a running send ignores it.
    void send();
    // The whole answer path of a send (kind 11): retries, failure texts, then the stamping.
    void handleAnswer(RequestWorker& worker);
    // The answer failed for good: the compose panels' buttons become usable again.
    void finished();
    // A readable answer: "sent", the oldest pending record stamped, the buttons usable again.
    void answerArrived(const XmlNode& root);

private:
    void giveUp(const char* text);

    MainWindow& main_;
};
