#include "NetFixture.h"

#include <chrono>

using namespace std::chrono_literals;

TEST_F(NetTest, RetryDoublesTheTimeoutThreeTimesThenUndoesTheDoublings) {
    TraceCapture trace;
    RequestWorker worker(context_);
    worker.setTimeout(5s);
    std::string url = urlOf(refusedPort(), "/echo");
    run(worker, url);
    std::vector<std::chrono::milliseconds> timeouts = {worker.timeout()};
    for (int i = 1; i <= 3; ++i) {
        int done = window_.count(MSG_REQUEST_DONE);
        ASSERT_TRUE(worker.retry());
        EXPECT_EQ(worker.answer(), nullptr);
        timeouts.push_back(worker.timeout());
        ASSERT_TRUE(window_.waitFor(MSG_REQUEST_DONE, done + 1));
        EXPECT_EQ(worker.failed(), 1);
    }
    EXPECT_EQ(timeouts, (std::vector<std::chrono::milliseconds>{5s, 10s, 20s, 40s}));
    EXPECT_EQ(window_.count(MSG_REQUEST_DONE), 4);

    EXPECT_FALSE(worker.retry());
    EXPECT_EQ(worker.timeout(), 5s);
    EXPECT_FALSE(worker.retry()); // asking again changes nothing
    EXPECT_EQ(worker.timeout(), 5s);
    EXPECT_EQ(window_.count(MSG_REQUEST_DONE), 4);

    String host = worker.host();
    EXPECT_EQ(
        trace.texts(),
        (std::vector<String>{formatted("\t Retry = 1 Server = %s timeout 10\r\n", host.text()),
                             formatted("\t Retry = 2 Server = %s timeout 20\r\n", host.text()),
                             formatted("\t Retry = 3 Server = %s timeout 40\r\n", host.text())}));

    // A new start begins a new round of retries.
    run(worker, url);
    EXPECT_TRUE(worker.retry());
    EXPECT_EQ(worker.timeout(), 10s);
}

// A requester retries answers it cannot use, as it does an empty one: each answer sets the
// timeout from its own time, so the used-up retries leave it there, not halved below it.
TEST_F(NetTest, RetriesOfAnsweredAttemptsLeaveTheTimeoutTheAnswersGave) {
    RequestWorker worker(context_);
    worker.setTimeout(30s);
    run(worker, urlOf(http_.port(), "/echo"));
    ASSERT_EQ(worker.failed(), 0);
    const std::chrono::milliseconds answered = worker.timeout();
    for (int i = 1; i <= 3; ++i) {
        int done = window_.count(MSG_REQUEST_DONE);
        ASSERT_TRUE(worker.retry());
        ASSERT_TRUE(window_.waitFor(MSG_REQUEST_DONE, done + 1));
        ASSERT_EQ(worker.failed(), 0);
    }
    EXPECT_FALSE(worker.retry());
    EXPECT_EQ(worker.timeout(), answered);
}

TEST_F(NetTest, RetrySendsTheSameRequestAgain) {
    RequestWorker worker(context_);
    run(worker, urlOf(http_.port(), "/echo?q=1"), 0, "a=b");
    int done = window_.count(MSG_REQUEST_DONE);
    ASSERT_TRUE(worker.retry());
    ASSERT_TRUE(window_.waitFor(MSG_REQUEST_DONE, done + 1));
    std::vector<ReceivedRequest> received = http_.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].target, "/echo?q=1");
    EXPECT_EQ(received[1].body, "a=b");
    EXPECT_STREQ(worker.answer(), "plain");
}

TEST_F(NetTest, CancelAbandonsARunningAttemptAtOnce) {
    RawServer silent;
    // The clock covers the whole block, including the worker's destructor, where a transfer that
    // was not aborted would hold the test up.
    auto began = std::chrono::steady_clock::now();
    {
        RequestWorker worker(context_);
        worker.start(urlOf(silent.port(), "/echo").c_str(), &window_, MSG_REQUEST_DONE, 3, 0, "a=1",
                     0, 1);
        ASSERT_TRUE(window_.waitForPost({MSG_REQUEST_COUNT, 1, 0}));
        worker.cancel();
        EXPECT_FALSE(worker.busy());
        EXPECT_EQ(worker.cancelled(), 1);
        // Read without waiting: the balancing -1 is already posted when cancel() returns.
        EXPECT_EQ(window_.posts(),
                  (std::vector<Posted>{{MSG_REQUEST_COUNT, 1, 0}, {MSG_REQUEST_COUNT, -1, 0}}));
    } // the worker waits for its abandoned thread
    // The abandoned transfer was aborted, not left to its 30-second timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
    // The same list after the thread has ended: it added neither a completion nor a second -1.
    EXPECT_EQ(window_.posts(),
              (std::vector<Posted>{{MSG_REQUEST_COUNT, 1, 0}, {MSG_REQUEST_COUNT, -1, 0}}));
    EXPECT_TRUE(errors_.texts().empty()); // the abort is no failure to show
}

TEST_F(NetTest, ACancelledAttemptNeverDeliversEvenAFullAnswer) {
    // The server's 401 page has been read in full while the prompt is open.
    prompt_.hold = true;
    prompt_.answer = Credentials{"user", "secret"};
    {
        RequestWorker worker(context_);
        worker.start(urlOf(http_.port(), "/auth").c_str(), &window_, MSG_REQUEST_DONE, 3, 0, "", 0,
                     1);
        ASSERT_TRUE(prompt_.waitAsked());
        worker.cancel();
        // The held prompt waits without a limit, so without this release the worker's destructor
        // would never see its thread end.
        prompt_.release();
    }
    EXPECT_EQ(window_.posts(),
              (std::vector<Posted>{{MSG_REQUEST_COUNT, 1, 0}, {MSG_REQUEST_COUNT, -1, 0}}));
    // The prompt did hand over credentials, yet after the cancel they are not used for a second
    // attempt.
    EXPECT_EQ(http_.received().size(), 1u); // and it was not sent again
}

TEST_F(NetTest, CancellingAnIdleWorkerPostsNothing) {
    RequestWorker fresh(context_);
    fresh.cancel();
    EXPECT_TRUE(window_.posts().empty());

    RequestWorker finished(context_);
    run(finished, urlOf(http_.port(), "/echo"));
    std::size_t posted = window_.posts().size();
    finished.cancel();
    EXPECT_EQ(window_.posts().size(), posted);
    EXPECT_STREQ(finished.answer(), "plain"); // the delivered answer stays
}

TEST_F(NetTest, CancelThenStartAgainWorks) {
    RawServer silent;
    RequestWorker worker(context_);
    worker.start(urlOf(silent.port(), "/echo").c_str(), &window_, MSG_REQUEST_DONE, 3, 0, "", 0, 1);
    worker.cancel();
    worker.discardAnswer();
    run(worker, urlOf(http_.port(), "/echo"));

    EXPECT_EQ(worker.failed(), 0);
    EXPECT_STREQ(worker.answer(), "plain");
    // The kind is the 7 that run() passes, not the 3 of the cancelled start.
    EXPECT_EQ(worker.kind(), 7);
    std::vector<Posted> posts = window_.posts();
    ASSERT_EQ(window_.count(MSG_REQUEST_DONE), 1);
    // Sums the changes of both requests: +1 and -1 for the cancelled one, +1 and -1 for the
    // finished one.
    int count = 0;
    for (const Posted& p : posts) {
        if (p.message == MSG_REQUEST_COUNT)
            count += static_cast<int>(p.wParam);
    }
    EXPECT_EQ(count, 0);
}
