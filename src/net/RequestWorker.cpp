#include "net/RequestWorker.h"

#include "core/DebugTrace.h"
#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "net/HttpRequest.h"
#include "net/InternetErrors.h"
#include "net/RequestAttempt.h"
#include "net/WorkerMessages.h"
#include "platform/OsVersion.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kTraceCategory = "net";

void post(MessageTarget* target, unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (target)
        target->post(message, wParam, lParam);
}

bool removePrefix(String& text, std::string_view prefix) {
    if (!text.view().starts_with(prefix))
        return false;
    text = text.mid(static_cast<int>(prefix.size()));
    return true;
}

// Zero stands for an unusable port: empty text, trailing characters as in "80x", or a number above
// 65535. HttpRequest::urlFor refuses port 0, so such a request fails as an invalid URL.
unsigned parsePort(std::string_view text) {
    unsigned port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port > 65535)
        return 0;
    return port;
}

// The program's timeouts are whole seconds, as the trace and the adaptation count them.
unsigned wholeSeconds(std::chrono::milliseconds timeout) {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

} // namespace

// Where an attempt reports, copied from the worker when it is launched.
struct RequestWorker::Plan {
    bool valid = false;
    MessageTarget* requester = nullptr;
    unsigned message = 0;
    int kind = 0;
    bool showErrors = false;
    String hostName; // without the port
    AnswerReader reader;
};

RequestWorker::RequestWorker(RequestContext& context) : context_(context) {}

RequestWorker::~RequestWorker() {
    cancel();
    for (auto& [thread, attempt] : threads_) {
        // Has no effect on attempts already abandoned or delivered. It comes before the join,
        // which would otherwise wait for a transfer to run its course; the join is needed because
        // the threads use this object.
        attempt->abandon();
        thread.join();
    }
}

void RequestWorker::start(const String& url, MessageTarget* requester, unsigned message, int kind,
                          int verbFlag, const String& body, int secure, int showErrors) {
    if (busy_)
        cancel(); // two attempts must never write the same answer
    requester_ = requester;
    message_ = message;
    kind_ = kind;
    verbFlag_ = verbFlag;
    body_ = body;
    secure_ = secure;
    showErrors_ = showErrors;
    retries_ = 0;
    doublings_ = 0;
    cancelled_ = 0;
    neverSent_ = true;
    answerHeld_ = false;
    discardAnswer(); // a stale answer must not pass for the new one
    std::tie(host_, path_) = splitUrl(url);
    launch();
}

void RequestWorker::wipeBody() {
    std::string bytes = body_.takeBytes();
    // Growing to the capacity needs no new memory and brings the spare bytes behind the text into
    // the loop as well.
    bytes.resize(bytes.capacity());
    // Volatile writes, so that the compiler cannot drop them as dead stores.
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

bool RequestWorker::retry() {
    if (retries_ > retryLimit_)
        return false; // used up, and the doublings are already undone
    ++retries_;
    if (retries_ > retryLimit_) {
        for (; doublings_ > 0; --doublings_)
            timeout_ /= 2;
        return false;
    }
    if (busy_)
        cancel();
    timeout_ *= 2;
    ++doublings_;
    discardAnswer();
    cancelled_ = 0;
    DebugTrace::write(kTraceCategory, formatted("\t Retry = %u Server = %s timeout %u\r\n",
                                                retries_, host_.text(), wholeSeconds(timeout_)));
    launch();
    return true;
}

void RequestWorker::cancel() {
    cancelled_ = 1;
    answerDue_ = false;
    answerHeld_ = false;
    if (!busy_ || !current_)
        return;
    if (current_->abandon()) {
        busy_ = false;
        if (current_->counted)
            post(&context_.mainWindow, MSG_REQUEST_COUNT, -1, 0);
    }
    current_.reset();
}

void RequestWorker::discardAnswer() {
    answer_.reset();
    tree_.reset();
    treeRead_ = false;
}

std::unique_ptr<XmlNode> RequestWorker::takeTree() {
    if (!treeRead_ && reader_ && answer_ && !answer_->empty())
        tree_ = reader_(*answer_);
    treeRead_ = true;
    return std::move(tree_);
}

std::string RequestWorker::takeAnswer() {
    std::string taken = answer_ ? std::move(*answer_) : std::string();
    answer_.reset();
    return taken;
}

void RequestWorker::launch() {
    reapThreads();
    if (userAgent_.isEmpty()) {
        userAgent_ = formatted("pelmix/%s dll1/%s os/%s", kProgramVersion,
                               context_.idleLibraryVersion.text(), osToken().text());
    }
    const EndpointSettings& endpoint = context_.endpoint;
    const bool secure = endpoint.sendsOverTls(secure_ != 0);
    auto [name, port] = splitHostPort(host_, endpoint.portFor(secure));
    // An address that names the plain port (as the service's own addresses do) is served over
    // TLS on the secure one.
    if (secure && port == endpoint.plainPort)
        port = endpoint.securePort;
    HttpRequestOptions http;
    http.get = verbFlag_ != 0;
    http.secure = secure;
    http.host = name;
    http.port = port;
    http.path = path_;
    http.body = verbFlag_ != 0 ? String() : body_;
    http.userAgent = userAgent_;
    http.timeout = timeout_;
    http.trustedCas = context_.endpoint.trustedCas();
    http.maxAnswerBytes = answerLimit_;
    Plan plan;
    plan.valid = !host_.isEmpty() && requester_ != nullptr;
    plan.requester = requester_;
    plan.message = message_;
    plan.kind = kind_;
    plan.showErrors = showErrors_ != 0;
    plan.hostName = name;
    plan.reader = reader_;

    failed_ = 1;
    errorCode_ = 0;
    errorText_ = String();
    endTime_ = 0;
    busy_ = true;
    // An attempt without a requester posts nothing.
    answerDue_ = plan.valid;
    auto attempt =
        std::make_shared<RequestAttempt>(std::move(http), formatted("%s:%u", name.text(), port),
                                         context_.credentialsPrompt, context_.credentials);
    current_ = attempt;
    std::thread thread([this, attempt, plan = std::move(plan)] {
        runAttempt(attempt, plan);
        attempt->threadDone = true;
    });
    threads_.emplace_back(std::move(thread), std::move(attempt));
}

// Attempt thread. Worker fields are touched only inside runIfCurrent and deliver.
void RequestWorker::runAttempt(const std::shared_ptr<RequestAttempt>& attempt, const Plan& plan) {
    if (!plan.valid) {
        DebugTrace::write(kTraceCategory, "InternetThread is not valid\r\n");
        attempt->deliver([this] { busy_ = false; });
        return;
    }
    std::time_t start = std::time(nullptr);
    attempt->runIfCurrent([this, &attempt] {
        attempt->counted = true;
        post(&context_.mainWindow, MSG_REQUEST_COUNT, 1, 0);
    });
    if (!context_.network.connected(plan.hostName.view())) {
        attempt->deliver([&] { deliverFailure(plan, 0, start, true, false); });
        return;
    }
    HttpResponse response = attempt->exchange();
    std::time_t end = std::time(nullptr);
    if (response.error != 0) {
        // A request that cannot even be formed says nothing about the network.
        bool unusable = response.error == InternetError::InvalidUrl ||
                        response.error == InternetError::UnrecognizedScheme;
        attempt->deliver(
            [&] { deliverFailure(plan, response.error, start, !unusable, response.requestSent); });
        return;
    }
    // Read before the lock is taken: cancelling must not wait for a large answer to be read.
    std::unique_ptr<XmlNode> tree;
    const bool readHere = plan.reader && response.body.size() >= kReadOnThreadBytes;
    if (readHere)
        tree = plan.reader(response.body);
    attempt->deliver([&] { deliverAnswer(plan, response, std::move(tree), readHere, start, end); });
}

void RequestWorker::deliverAnswer(const Plan& plan, HttpResponse& response,
                                  std::unique_ptr<XmlNode> tree, bool treeRead, std::time_t start,
                                  std::time_t end) {
    answer_ = std::move(response.body);
    tree_ = std::move(tree);
    treeRead_ = treeRead;
    failed_ = 0;
    neverSent_ = false;
    startTime_ = start;
    endTime_ = end;
    if (!timeoutHeld_) {
        // The answer's time sets the timeout afresh: no doubling before it is left to undo.
        timeout_ = std::chrono::seconds(
            adaptedTimeout(wholeSeconds(timeout_), static_cast<long>(end - start)));
        doublings_ = 0;
    }
    post(&context_.mainWindow, MSG_NETWORK_STATE, 1, static_cast<std::intptr_t>(end - start));
    busy_ = false;
    post(plan.requester, plan.message, plan.kind, reinterpret_cast<std::intptr_t>(this));
    post(&context_.mainWindow, MSG_REQUEST_COUNT, -1, 0);
}

void RequestWorker::deliverFailure(const Plan& plan, unsigned code, std::time_t start,
                                   bool networkState, bool requestSent) {
    startTime_ = start;
    // Only ever cleared here: once an attempt has sent something, a later retry that fails before
    // sending does not set it back. start sets it again for a new request.
    if (requestSent)
        neverSent_ = false;
    if (code != 0) {
        errorCode_ = code;
        errorText_ = commsErrorText(code);
        if (plan.showErrors && context_.errorReporter)
            context_.errorReporter->showError(errorText_);
    }
    failed_ = 1;
    busy_ = false;
    post(plan.requester, plan.message, plan.kind, reinterpret_cast<std::intptr_t>(this));
    post(&context_.mainWindow, MSG_REQUEST_COUNT, -1, 0);
    if (networkState)
        post(&context_.mainWindow, MSG_NETWORK_STATE, -1, 0);
}

// Abandoned attempts count too, until their threads have finished.
bool RequestWorker::attemptRunning() const {
    return std::any_of(threads_.begin(), threads_.end(),
                       [](const auto& entry) { return !entry.second->threadDone; });
}

void RequestWorker::reapThreads() {
    std::erase_if(threads_, [](auto& entry) {
        if (!entry.second->threadDone)
            return false;
        // threadDone is the thread's last act, so this join hardly waits.
        entry.first.join();
        return true;
    });
}

// The path keeps its slash and the query: "name:8080/a?b=1" gives "name:8080" and "/a?b=1".
// Without a slash the path is empty, and HttpRequest later turns it into "/".
std::pair<String, String> RequestWorker::splitUrl(const String& url) {
    String rest = url;
    removePrefix(rest, "http://");
    removePrefix(rest, "https://");
    int slash = rest.findChar('/');
    if (slash < 0)
        return {rest, String()};
    return {rest.left(slash), rest.mid(slash)};
}

// "[::1]:8443" gives "[::1]" and 8443. A bare "::1" has more than one colon, so none is taken as
// the port's separator and the whole text stays the host, with the default port.
std::pair<String, unsigned> RequestWorker::splitHostPort(const String& host, unsigned defaultPort) {
    std::string_view text = host.view();
    std::size_t colon = std::string_view::npos;
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close != std::string_view::npos && close + 1 < text.size() && text[close + 1] == ':')
            colon = close + 1;
    } else if (text.find(':') == text.rfind(':')) {
        colon = text.find(':');
    }
    if (colon == std::string_view::npos)
        return {host, defaultPort};
    return {String(text.substr(0, colon)), parsePort(text.substr(colon + 1))};
}

// Aims at four times the measured time but leaves a timeout that is roughly right alone. From 30,
// an answer after 8 seconds gives 32, one after 5 keeps 30, one after 3 gives 12, and one after 1
// gives 4, raised to the least value of 10.
unsigned RequestWorker::adaptedTimeout(unsigned timeout, long elapsed) {
    if (elapsed <= 0)
        return 10;
    auto e = static_cast<unsigned long>(elapsed);
    unsigned long t = timeout;
    if (e * 4 > t || e < t / 6)
        t = e * 4;
    if (t < 10)
        t = 10;
    return static_cast<unsigned>(t);
}

String RequestWorker::osToken() {
    return osTokenFor(currentOsVersion());
}
