#pragma once

#include "core/MessageTarget.h"
#include "core/String.h"
#include "net/HttpRequest.h"
#include "net/RequestContext.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class RequestAttempt;
class XmlNode;
struct HttpResponse;

// Carries one request to the service at a time, on a thread of its own, and posts the
// completion message (wParam the kind, lParam the worker) to the window that asked. Besides,
// every attempt posts MSG_REQUEST_COUNT (+1, then -1) and MSG_NETWORK_STATE to the main window.
// start, retry and cancel, and every accessor, belong to the user-interface thread; the answer
// fields may be read once the completion has arrived.
class RequestWorker {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(30);
    static constexpr unsigned kRetryLimit = 3;

    explicit RequestWorker(RequestContext& context);
    ~RequestWorker();
    RequestWorker(const RequestWorker&) = delete;
    RequestWorker& operator=(const RequestWorker&) = delete;

    // verbFlag 0 is a POST, anything else a GET; secure non-zero is HTTPS, and a request not
    // secure goes over HTTPS too unless the endpoint allows plain HTTP. The scheme of the URL
    // chooses neither port nor security.
    void start(const String& url, MessageTarget* requester, unsigned message, int kind,
               int verbFlag, const String& body, int secure, int showErrors);
    // Sends the same request once more with the timeout doubled; false when the retries are used
    // up, with the doublings undone (an answered attempt sets the timeout afresh, so the
    // doublings before it are not undone again).
    bool retry();
    // Abandons a running attempt: it posts nothing, the worker is idle at once, and
    // MSG_REQUEST_COUNT -1 is posted in its place.
    void cancel();

    // The requester frees the old answer before every start.
    void discardAnswer();
    // Overwrites the kept request body before letting it go, for a body that carried secrets;
    // a retry after it sends an empty body.
    void wipeBody();

    bool busy() const { return busy_; }
    // The worker runs, or its completion is posted but its requester has not taken it yet: the
    // worker turns idle just before it posts, and a request started in between would lose that
    // answer. Every requester calls completionArrived when the completion reaches it.
    bool answerPending() const { return busy_ || answerDue_ || answerHeld_; }
    // The requester has the completion message in hand: the answer is its to read now.
    void completionArrived() { answerDue_ = false; }
    // The requester takes the answer in over several events: answerPending stays true until
    // answerTaken, the next start or a cancel.
    void holdAnswer() { answerHeld_ = true; }
    void answerTaken() { answerHeld_ = false; }
    // An attempt's thread still runs: it may yet post what it has to report. A worker turns
    // idle just before it posts its completion.
    bool attemptRunning() const;
    // The bytes read, followed by one NUL; null when there is none.
    const char* answer() const { return answer_ ? answer_->c_str() : nullptr; }
    int answerLength() const { return answer_ ? static_cast<int>(answer_->size()) : 0; }
    // Reads answers into trees for takeTree; it gives null for bytes it does not take.
    using AnswerReader = std::function<std::unique_ptr<XmlNode>(const std::string& bytes)>;
    void setAnswerReader(AnswerReader reader) { reader_ = std::move(reader); }
    // The tree the reader made of the answer; null when there is none, or no reader. An answer
    // of kReadOnThreadBytes or more was read on the attempt's own thread, so that reading it
    // does not hold up the user-interface thread; a smaller one is read here, where it costs
    // less than starting a node pool on the attempt's thread would.
    std::unique_ptr<XmlNode> takeTree();
    static constexpr std::size_t kReadOnThreadBytes = 64 * 1024;
    // Hands the bytes read over to the requester, so that a large answer is not held twice
    // while it is read; the worker keeps none.
    std::string takeAnswer();
    int failed() const { return failed_; }
    int kind() const { return kind_; }
    // The internet error code of the last failure, 0 when none was reported.
    unsigned errorCode() const { return errorCode_; }
    // "comms error\r\n" and the code's text, for the last failure with a code.
    const String& errorText() const { return errorText_; }
    // What a failed transfer shows after its last retry: the transport's own reason when it has
    // one, which tells the user more than the general text.
    String failureText(const char* general) const {
        return errorText_.isEmpty() ? String(general) : errorText_;
    }
    // No attempt of the request since start got as far as sending it (no connection, name not
    // resolved, refused, certificate refused): the service cannot have acted on it.
    bool neverSent() const { return neverSent_; }

    const String& host() const { return host_; }
    const String& path() const { return path_; }
    int verbFlag() const { return verbFlag_; }
    const String& body() const { return body_; }
    // What the requester asked for; see start.
    int secure() const { return secure_; }
    int showErrors() const { return showErrors_; }
    int cancelled() const { return cancelled_; }
    std::chrono::milliseconds timeout() const { return timeout_; }
    void setTimeout(std::chrono::milliseconds timeout) {
        timeout_ = timeout;
        doublings_ = 0;
    }
    // Keeps the timeout as set instead of adapting it to each answer's time: tests hold a short
    // one, so that a wait past it stays short on every request of the worker.
    void holdTimeout(bool held) { timeoutHeld_ = held; }
    // The most bytes an answer may have (16 MiB unless set); a longer one fails with
    // InternetError::AnswerTooLarge before more of it is kept.
    void setAnswerLimit(std::size_t bytes) { answerLimit_ = bytes; }
    unsigned retries() const { return retries_; }
    unsigned retryLimit() const { return retryLimit_; }
    // Requests that may take long to answer get fewer retries.
    void setRetryLimit(unsigned limit) { retryLimit_ = limit; }
    std::time_t startTime() const { return startTime_; }
    std::time_t endTime() const { return endTime_; }

    // The worker a completion message came from.
    static RequestWorker* fromLParam(std::intptr_t lParam) {
        return reinterpret_cast<RequestWorker*>(lParam);
    }

    // The URL without "http://" or "https://": host before the first "/", path from it on.
    static std::pair<String, String> splitUrl(const String& url);
    // A host "name:port" or "[v6]:port" gives its own port (0 when unusable), else
    // defaultPort.
    static std::pair<String, unsigned> splitHostPort(const String& host, unsigned defaultPort);
    // The timeout after an answer that took elapsed seconds.
    static unsigned adaptedTimeout(unsigned timeout, long elapsed);
    // The operating-system token of the user agent.
    static String osToken();

private:
    struct Plan;
    void launch();
    void runAttempt(const std::shared_ptr<RequestAttempt>& attempt, const Plan& plan);
    void deliverAnswer(const Plan& plan, HttpResponse& response, std::unique_ptr<XmlNode> tree,
                       bool treeRead, std::time_t start, std::time_t end);
    void deliverFailure(const Plan& plan, unsigned code, std::time_t start, bool networkState,
                        bool requestSent);
    void reapThreads();

    RequestContext& context_;
    String userAgent_;

    String host_;
    String path_;
    int verbFlag_ = 0;
    String body_;
    int secure_ = 0;
    unsigned retryLimit_ = kRetryLimit;
    int showErrors_ = 0;
    MessageTarget* requester_ = nullptr;
    unsigned message_ = 0;
    int kind_ = 0;
    int cancelled_ = 0;
    bool answerDue_ = false;
    bool answerHeld_ = false;
    AnswerReader reader_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    std::atomic<bool> timeoutHeld_{false};
    unsigned retries_ = 0;
    // Doublings by retry still in the timeout, which the last retry undoes.
    unsigned doublings_ = 0;
    std::size_t answerLimit_ = HttpRequestOptions{}.maxAnswerBytes;

    // Written by the attempt thread before it posts the completion.
    std::optional<std::string> answer_;
    std::unique_ptr<XmlNode> tree_;
    bool treeRead_ = false;
    int failed_ = 0;
    unsigned errorCode_ = 0;
    String errorText_;
    bool neverSent_ = true;
    std::time_t startTime_ = 0;
    std::time_t endTime_ = 0;
    std::atomic<bool> busy_{false};

    std::shared_ptr<RequestAttempt> current_;
    // Every attempt thread not yet joined, abandoned ones included.
    std::vector<std::pair<std::thread, std::shared_ptr<RequestAttempt>>> threads_;
};
