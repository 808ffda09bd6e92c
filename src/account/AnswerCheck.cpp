#include "account/AnswerCheck.h"

#include "net/RequestWorker.h"

namespace {

bool retried(RequestWorker& worker, unsigned retryLimit) {
    if (worker.retries() >= retryLimit) {
        // Give up as the worker would: its timeout back where it was before the retries.
        worker.setTimeout(worker.timeout() / (1u << worker.retries()));
        return false;
    }
    return worker.retry();
}

} // namespace

std::unique_ptr<XmlNode> checkedAnswer(RequestWorker& worker, unsigned retryLimit,
                                       const FailureTexts& texts,
                                       const std::function<void(const char* text)>& gaveUp) {
    const char* failure = nullptr;
    std::unique_ptr<XmlNode> root;
    if (worker.failed()) {
        failure = texts.transfer;
    } else {
        String text(worker.answer() ? worker.answer() : "");
        if (text.find("<Response") < 0) {
            failure = texts.noResponse;
        } else {
            root = std::make_unique<XmlNode>();
            if (!root->parse(text)) {
                root.reset();
                failure = texts.unreadable;
            }
        }
    }
    if (failure && !retried(worker, retryLimit))
        gaveUp(failure);
    return root;
}
