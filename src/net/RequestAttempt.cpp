/*
 * Runs the exchange of one attempt, with at most one question for credentials and one repeat, and
 * decides whether its result may still reach the worker. The network calls and the question run
 * without the lock, so abandon can get in at any time. runIfCurrent, deliver and abandon take the
 * lock, and whichever of deliver and abandon comes first settles the attempt.
 */
#include "net/RequestAttempt.h"

#include <optional>

namespace {

using Asker = CredentialsQuestion::Asker;

// Who demands credentials: a 401 of the server, a 407 of a proxy (for a secure request, the
// proxy's answer to CONNECT). The status counts even when the connection broke after it: a
// proxy may close without reading the body it refused.
std::optional<Asker> askerOf(const HttpResponse& r) {
    if (r.status == 401)
        return Asker::Server;
    if (r.status == 407 || r.connectStatus == 407)
        return Asker::Proxy;
    return std::nullopt;
}

} // namespace

RequestAttempt::RequestAttempt(HttpRequestOptions options, String serverKey,
                               CredentialsPrompt* prompt, CredentialsCache& cache)
    : options_(std::move(options)), serverKey_(std::move(serverKey)), prompt_(prompt),
      cache_(cache) {}

HttpResponse RequestAttempt::exchange() {
    options_.proxy = cache_.proxy();
    options_.server = cache_.server(serverKey_);
    HttpResponse first = http_.perform(options_);
    std::optional<Asker> asker = askerOf(first);
    if (!asker || !prompt_ || abandoned_)
        return first;

    CredentialsQuestion question;
    question.asker = *asker;
    question.host = options_.host;
    question.abandoned = [this] { return abandoned_.load(); };
    std::optional<Credentials> given = prompt_->ask(question);
    if (!given || abandoned_)
        return first;

    (*asker == Asker::Server ? options_.server : options_.proxy) = *given;
    HttpResponse again = http_.perform(options_);
    // Refused means that the same party asks again. If the proxy accepts and the server now
    // answers 401, the proxy's credentials are not forgotten, and that 401 is returned without a
    // second question.
    bool refused = askerOf(again) == asker;
    if (*asker == Asker::Server) {
        if (refused)
            cache_.forgetServer(serverKey_);
        else if (again.error == 0)
            cache_.rememberServer(serverKey_, *given);
    } else {
        if (refused)
            cache_.forgetProxy();
        else if (again.error == 0)
            cache_.rememberProxy(*given);
    }
    return again;
}

bool RequestAttempt::runIfCurrent(const std::function<void()>& step) {
    std::lock_guard lock(mutex_);
    if (abandoned_ || delivered_)
        return false;
    // The step runs with the lock held, so it must not call runIfCurrent, deliver or abandon on
    // the same attempt: the mutex is not recursive.
    step();
    return true;
}

bool RequestAttempt::deliver(const std::function<void()>& step) {
    std::lock_guard lock(mutex_);
    if (abandoned_ || delivered_)
        return false;
    step();
    delivered_ = true;
    return true;
}

bool RequestAttempt::abandon() {
    std::lock_guard lock(mutex_);
    if (abandoned_ || delivered_)
        return false;
    abandoned_ = true;
    // Ends a running transfer, and also one that exchange might start afterwards.
    http_.abort();
    return true;
}
