#pragma once

#include "ServiceFixture.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class RequestWorker;

// How a fault that zupd serves in place of a page's answer reaches the client's handlers.
enum class FaultSeen {
    timeout,         // no answer within the worker's timeout
    reset,           // the connection dropped
    empty,           // an answer of no bytes
    htmlPage,        // an HTML error page, with or without HTTP status 500
    withoutResponse, // XML that parses but holds no Response element
    unparsable,      // a Response that does not parse
};

struct ServiceFault {
    const char* name; // zupd's name for it: `zupd admin fault PAGE NAME`
    FaultSeen seen;
};

// Every fault zupd can inject.
inline const ServiceFault serviceFaults[] = {
    {"html", FaultSeen::htmlPage},
    {"empty", FaultSeen::empty},
    {"no-response", FaultSeen::withoutResponse},
    {"broken-xml", FaultSeen::unparsable},
    {"delay", FaultSeen::timeout},
    {"reset", FaultSeen::reset},
    {"http500", FaultSeen::htmlPage},
};

// What a page's handler shows once it has given up, for each answer it cannot use. A transfer
// that fails shows the transport's own reason, the same on every page that shows failures.
struct PageFailureTexts {
    std::string empty;
    std::string htmlPage;
    std::string withoutResponse;
    std::string unparsable;
    bool shown = true; // false for a page whose failures are never shown, as the poll's
};

// The login panel's: session.asp and emailpwd.asp.
extern const PageFailureTexts loginFailureTexts;
// The main window's own requests: the send, the profile save, the branding.
extern const PageFailureTexts mainWindowFailureTexts;
// The poll's: nothing, ever.
extern const PageFailureTexts pollFailureTexts;

// Each text a person may see for the fault on a page with those texts (a reset reads as reset
// or as terminated, as the TLS layer happens to see it); none when nothing is shown.
// A page with a text of its own for a failed transfer names it as `transfer`.
std::vector<std::string> textsShownFor(const ServiceFault& fault, const PageFailureTexts& texts,
                                       const std::string& transfer = "");

// The first attempt's timeout under a delay, shortened so that the four attempts of a request end
// in seconds instead of minutes.
inline constexpr std::chrono::milliseconds shortTimeout{250};
// The same for a worker that carries a real request before or after the page's in the same cell
// (before the test restores the timeout): that one must not time out on a loaded machine.
inline constexpr std::chrono::milliseconds shortTimeoutAfterAnswer{1000};

// Serves the fault for the page's next requests, as many as the attempts the program makes. A
// delay lasts past the last attempt's timeout, which is shortened to `first`.
void injectFault(Zupd& zupd, const std::string& page, const ServiceFault& fault,
                 RequestWorker& worker, std::size_t attempts,
                 std::chrono::milliseconds first = shortTimeout);
// Checks that zupd received the attempts for the page: each one for a spoiled answer; for a
// timeout no more, as an attempt on a loaded machine may time out in the TLS handshake, before
// zupd sees its request.
void expectReceived(std::size_t received, const ServiceFault& fault, std::size_t attempts);
// Checks that the error panel, when it is shown, shows one of the fault's texts for the page,
// and that it is not shown where the page shows nothing.
void expectShownText(const ServiceFault& fault, const PageFailureTexts& texts, bool errorShown,
                     const std::string& shown, const std::string& transfer = "");

// The whole program against a zupd of its own, logged in as Ann unless a test says otherwise,
// with what a cell of the page × fault table needs.
class FaultMatrixFixture : public ServiceFixture {
protected:
    void SetUp() override;

    // Serves the fault for the page's next requests, as many as the worker's first attempt and
    // its retries. A delay lasts past the last retry's timeout, which is shortened.
    void inject(const std::string& page, const ServiceFault& fault, RequestWorker& worker);
    // The same for as many requests as the attempts, a delay with the first timeout given.
    void inject(const std::string& page, const ServiceFault& fault, RequestWorker& worker,
                std::size_t attempts, std::chrono::milliseconds first);
    // Checks that the error panel shows one of the fault's texts for the page, or, where the
    // page shows nothing, that no error panel is in view.
    void expectShown(const ServiceFault& fault, const PageFailureTexts& texts);
    // The service answers again, a timeout that inject shortened is what it was before, and
    // "ok" is pressed on the error panel when it is shown.
    void endFault();
    // How many requests zupd received for the page so far (its log keeps the last 5000).
    std::size_t requestCount(const std::string& page);
    // Checks that zupd received the attempts for the page since it had received `before`: each
    // one for a spoiled answer; for a timeout no more, as an attempt on a loaded machine may
    // time out in the TLS handshake, before zupd sees its request.
    void expectAttempts(const std::string& page, std::size_t before, const ServiceFault& fault,
                        std::size_t attempts);

    // Set in a test's constructor for a page reached before logging in.
    bool startLoggedIn = true;

private:
    RequestWorker* shortened_ = nullptr;
    std::chrono::milliseconds timeoutBefore_{};
};
