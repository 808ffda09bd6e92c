#pragma once

#include "account/BackTabPanel.h"
#include "net/RequestWorker.h"

class AccountOwner;

// A back-tab panel with a request worker of its own (packages, payment): the worker's answers
// come to requestDone with their kind, and "cancel all" stops it.
class WorkerPanel : public BackTabPanel {
    Q_OBJECT
public:
    WorkerPanel(AccountOwner& main, int templateId, QWidget* parent);

    RequestWorker& worker() { return worker_; }

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    virtual void requestDone(int kind) = 0;

    // Starts a request of the worker (as RequestWorker::start).
    void startWorker(const String& url, int kind, int verbFlag, const String& body, int secure,
                     int showErrors);
    bool answerPending() const { return worker_.answerPending(); }

    AccountOwner& main_;
    RequestWorker worker_;
};
