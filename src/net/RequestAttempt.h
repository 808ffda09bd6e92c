#pragma once

#include "core/String.h"
#include "net/CredentialsCache.h"
#include "net/CredentialsPrompt.h"
#include "net/HttpRequest.h"

#include <atomic>
#include <functional>
#include <mutex>

// The state one attempt of a request worker shares with the user-interface thread, and the
// exchange itself. The attempt reaches its worker only through runIfCurrent and deliver, which
// run under the lock and do nothing once the attempt has been abandoned; so after abandon
// returns, the attempt never touches the worker again, though its thread may still finish.
class RequestAttempt {
public:
    RequestAttempt(HttpRequestOptions options, String serverKey, CredentialsPrompt* prompt,
                   CredentialsCache& cache);

    // Attempt thread: the request, asking for credentials and sending once more when the
    // server or the proxy demands them.
    HttpResponse exchange();

    // Attempt thread: runs step under the lock unless the attempt was abandoned or delivered.
    bool runIfCurrent(const std::function<void()>& step);
    // Attempt thread: as runIfCurrent, and the attempt counts as delivered afterwards.
    bool deliver(const std::function<void()>& step);

    // User-interface thread: abandons the attempt unless it has delivered; aborts the transfer.
    // True when it was abandoned.
    bool abandon();
    bool abandoned() const { return abandoned_; }

    // The count of running requests was raised for this attempt (set inside runIfCurrent).
    bool counted = false;

    // Set by the attempt thread as its last act.
    std::atomic<bool> threadDone{false};

private:
    HttpRequestOptions options_;
    String serverKey_;
    CredentialsPrompt* prompt_;
    CredentialsCache& cache_;
    HttpRequest http_;
    std::mutex mutex_;
    std::atomic<bool> abandoned_{false};
    bool delivered_ = false;
};
