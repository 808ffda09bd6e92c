/*
 * Turns a fault into the texts the client may show, the zupd command that serves it, and checks on
 * request counts and the error panel. The free functions take what they need as arguments; the
 * fixture's methods supply its own zupd, window and saved timeout. A cell counts the requests,
 * injects, lets the client run, checks count and text, then calls endFault. That call must precede
 * another timeout inject, or the shortened timeout would be saved as the original.
 */
#include "FaultMatrix.h"

#include "net/InternetErrors.h"
#include "net/RequestWorker.h"
#include "session/ErrorPanel.h"
#include "shell/SkinButton.h"

#include <algorithm>

namespace {

// These strings stand above the tables that copy them, as objects in one file are initialized in
// order of definition.
const std::string loginNoResponse =
    "comms error\r\ncould not connect to zup service...\r\nplease try again\r\n";
const std::string emptyAnswer = "unable 2 contact zup service\r\n";
const std::string badAnswer = "unable 2 connect 2 zup service\r\n";

} // namespace

const PageFailureTexts loginFailureTexts = {loginNoResponse, loginNoResponse, loginNoResponse,
                                            "comms error\r\n"};
// Values follow the field order, so an HTML page and an unparsable Response share badAnswer.
const PageFailureTexts mainWindowFailureTexts = {emptyAnswer, badAnswer, "comms error\r\n",
                                                 badAnswer};
const PageFailureTexts pollFailureTexts = {"", "", "", "", false};

std::vector<std::string> textsShownFor(const ServiceFault& fault, const PageFailureTexts& texts,
                                       const std::string& transfer) {
    if (!texts.shown)
        return {};
    const bool transferFailed = fault.seen == FaultSeen::timeout || fault.seen == FaultSeen::reset;
    // Checked before the switch, so a page's own transfer text replaces both variants of a reset.
    if (transferFailed && !transfer.empty())
        return {transfer};
    switch (fault.seen) {
    case FaultSeen::timeout:
        return {commsErrorText(InternetError::Timeout).str()};
    case FaultSeen::reset:
        return {commsErrorText(InternetError::ConnectionReset).str(),
                commsErrorText(InternetError::ConnectionAborted).str()};
    case FaultSeen::empty:
        return {texts.empty};
    case FaultSeen::htmlPage:
        return {texts.htmlPage};
    case FaultSeen::withoutResponse:
        return {texts.withoutResponse};
    case FaultSeen::unparsable:
        return {texts.unparsable};
    }
    return {};
}

void FaultMatrixFixture::SetUp() {
    ServiceFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before logging in.
    if (HasFatalFailure() || !startLoggedIn)
        return;
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
}

void injectFault(Zupd& zupd, const std::string& page, const ServiceFault& fault,
                 RequestWorker& worker, std::size_t attempts, std::chrono::milliseconds first) {
    std::string delayMs = "0";
    // The delay assumes that the wait doubles with each attempt: 4 attempts from 250 ms end with
    // 2000 ms, giving a delay of 8000 ms. The shift needs at least one attempt.
    if (fault.seen == FaultSeen::timeout) {
        worker.setTimeout(first);
        // Four times the last attempt's wait, so that no answer comes in time on a loaded
        // machine either.
        delayMs = std::to_string(4 * (first * (1u << (attempts - 1))).count());
    }
    zupd.admin({"fault", page, fault.name, "--count", std::to_string(attempts), "--ms", delayMs});
}

void expectReceived(std::size_t received, const ServiceFault& fault, std::size_t attempts) {
    if (fault.seen == FaultSeen::timeout)
        EXPECT_LE(received, attempts);
    else
        EXPECT_EQ(received, attempts);
}

void FaultMatrixFixture::inject(const std::string& page, const ServiceFault& fault,
                                RequestWorker& worker) {
    inject(page, fault, worker, worker.retryLimit() + 1, shortTimeout);
}

void FaultMatrixFixture::inject(const std::string& page, const ServiceFault& fault,
                                RequestWorker& worker, std::size_t attempts,
                                std::chrono::milliseconds first) {
    // Saved before injectFault shortens it; only one worker is remembered at a time.
    if (fault.seen == FaultSeen::timeout) {
        shortened_ = &worker;
        timeoutBefore_ = worker.timeout();
    }
    injectFault(*zupd, page, fault, worker, attempts, first);
}

std::size_t FaultMatrixFixture::requestCount(const std::string& page) {
    const std::string log = zupd->admin({"requests", page, "--last", "5000"});
    // Counts one line per request. Once the log is full at 5000 the count stops growing, and
    // differences taken from it fall short.
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
}

void FaultMatrixFixture::expectAttempts(const std::string& page, std::size_t before,
                                        const ServiceFault& fault, std::size_t attempts) {
    expectReceived(requestCount(page) - before, fault, attempts);
}

void expectShownText(const ServiceFault& fault, const PageFailureTexts& texts, bool errorShown,
                     const std::string& shown, const std::string& transfer) {
    const std::vector<std::string> expected = textsShownFor(fault, texts, transfer);
    // An empty list forbids the panel; a list holding an empty text instead requires `shown` to be
    // empty.
    if (expected.empty()) {
        EXPECT_FALSE(errorShown) << "shown: " << shown;
        return;
    }
    EXPECT_NE(std::find(expected.begin(), expected.end(), shown), expected.end())
        << "shown: " << shown << "\nexpected: " << expected.front();
}

void FaultMatrixFixture::expectShown(const ServiceFault& fault, const PageFailureTexts& texts) {
    expectShownText(fault, texts, shownPanel() == ErrorPanel::templateId, shownError());
}

void FaultMatrixFixture::endFault() {
    zupd->admin({"clear-faults"});
    if (shortened_)
        shortened_->setTimeout(timeoutBefore_);
    // Forgotten once restored, so a second call leaves the timeout alone.
    shortened_ = nullptr;
    if (shownPanel() == ErrorPanel::templateId) {
        static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
        pump();
    }
}
