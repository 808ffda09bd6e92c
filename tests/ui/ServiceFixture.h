#pragma once

#include "../service/Zupd.h"
#include "AppFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Whether a request or a shown text holds the part.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The whole program offscreen against a zupd of its own (demo data seeded, free ports, its CA
// trusted), driven as a person drives it.
class ServiceFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the program starts: a test stores settings here, or injects faults.
    virtual void beforeStart() {}

    // Types, presses "zup in" and waits until the first panel after the login is shown and the
    // first poll has answered; false when that does not happen.
    bool logInAs(const std::string& cn, const std::string& password);
    // Waits until the login panel's worker and the poll's are idle and no request is in flight.
    bool waitForIdle();
    // Each request zupd received for a page (its admin log, secrets masked), oldest first.
    std::vector<std::string> requests(const std::string& page);

    // Extra options of `zupd serve`, set before SetUp.
    std::vector<std::string> serveOptions;
    std::unique_ptr<Zupd> zupd;
};

// Logged in once as the demo user Ann through the login panel; the compose panel is shown.
class LoggedInFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    }
};
