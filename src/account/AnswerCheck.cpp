/*
 * Turns a finished request into a parsed answer, or null when it was sent again or given up, so a
 * caller that gets null only has to return.
 */
#include "account/AnswerCheck.h"

#include "net/RequestWorker.h"

std::unique_ptr<XmlNode> checkedAnswer(RequestWorker& worker, const FailureTexts& texts,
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
    // retry() is asked only after a failure; when it returns false, gaveUp runs before the null is
    // returned.
    if (failure && !worker.retry())
        gaveUp(failure);
    return root;
}
