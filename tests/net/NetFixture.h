#pragma once

#include "RecordingTarget.h"
#include "TestCertificates.h"
#include "TestServers.h"
#include "core/DebugTrace.h"
#include "core/ErrorReporter.h"
#include "net/CredentialsPrompt.h"
#include "net/RequestContext.h"
#include "net/RequestWorker.h"
#include "net/WorkerMessages.h"

#include <condition_variable>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Texts that the workers' threads add while the test reads them.
class SharedTexts {
public:
    void add(const String& text) {
        std::lock_guard lock(mutex_);
        texts_.push_back(text);
    }
    std::vector<String> texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<String> texts_;
};

// The error panel as the worker sees it.
class RecordingReporter : public ErrorReporter {
public:
    void showError(const String& text) override { shown_.add(text); }
    std::vector<String> texts() const { return shown_.texts(); }

private:
    SharedTexts shown_;
};

// The user at the credentials dialog: answers with `answer`, or first waits for release().
class TestPrompt : public CredentialsPrompt {
public:
    std::optional<Credentials> answer;
    bool hold = false;

    std::optional<Credentials> ask(const CredentialsQuestion& q) override {
        std::unique_lock lock(mutex_);
        askers_.push_back(q.asker);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !hold || released_; });
        return answer;
    }
    bool waitAsked() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !askers_.empty(); });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<CredentialsQuestion::Asker> askers() const {
        std::lock_guard lock(mutex_);
        return askers_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CredentialsQuestion::Asker> askers_;
    bool released_ = false;
};

// Collects the "net" traces while alive.
class TraceCapture {
public:
    TraceCapture() {
        setenv("PELMIX_DEBUG", "net", 1);
        DebugTrace::setSink([this](const char*, const String& text) { traced_.add(text); });
    }
    ~TraceCapture() {
        unsetenv("PELMIX_DEBUG");
        DebugTrace::setSink(nullptr);
    }
    std::vector<String> texts() const { return traced_.texts(); }

private:
    SharedTexts traced_;
};

// Real servers on loopback (plain, and secure with a certificate of the test's CA, which the
// client trusts), a window that records what the workers post, and the workers' context.
class NetTest : public ::testing::Test {
protected:
    NetTest();
    ~NetTest() override;

    // Starts the worker and waits for its completion.
    void run(RequestWorker& worker, const std::string& url, int verbFlag = 0,
             const String& body = "", int secure = 0, int showErrors = 1);

    static std::string urlOf(int port, const std::string& path);
    std::vector<unsigned> messagesPosted() const;

    std::string dir_;
    TestCa ca_{"pelmix test CA"};
    TestIdentity serverIdentity_ = ca_.issue("IP:127.0.0.1,DNS:localhost");
    TestHttpServer http_;
    TestHttpServer https_{serverIdentity_};
    RecordingTarget window_;
    NetworkState network_;
    EndpointSettings endpoint_;
    RecordingReporter errors_;
    TestPrompt prompt_;
    RequestContext context_{window_, network_, endpoint_};
};
