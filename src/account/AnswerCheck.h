#pragma once

#include "core/XmlNode.h"

#include <functional>
#include <memory>

class RequestWorker;

// The failure texts of one panel's requests: the transfer failed, the answer holds no
// "<Response", or it does not parse.
struct FailureTexts {
    const char* transfer;
    const char* noResponse;
    const char* unreadable;
};

// The parsed answer of the worker's last request, or null. A failed or unreadable answer is
// sent again while the worker's retries remain; then gaveUp gets the text to show.
std::unique_ptr<XmlNode> checkedAnswer(RequestWorker& worker, const FailureTexts& texts,
                                       const std::function<void(const char* text)>& gaveUp);
