#include "account/WorkerPanel.h"

#include "account/AccountOwner.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

WorkerPanel::WorkerPanel(AccountOwner& main, int templateId, QWidget* parent)
    : BackTabPanel(main.frame(), templateId, 1, parent), main_(main),
      worker_(main.requestContext()) {}

void WorkerPanel::startWorker(const String& url, int kind, int verbFlag, const String& body,
                              int secure, int showErrors) {
    worker_.start(url, this, MSG_REQUEST_DONE, kind, verbFlag, body, secure, showErrors);
}

std::intptr_t WorkerPanel::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case MSG_REQUEST_DONE:
        if (RequestWorker::fromLParam(lParam) == &worker_) {
            worker_.completionArrived();
            requestDone(static_cast<int>(wParam));
        }
        return 0;
    case MSG_CANCEL_ALL:
        worker_.cancel();
        return 0;
    default:
        return BackTabPanel::onMessage(message, wParam, lParam);
    }
}
