// Which requests travel over TLS: by default every one, so that the session key never travels in
// clear; with plain HTTP allowed, only those that carry a password.

#include "ServiceFixture.h"
#include "messaging/ComposePanel.h"
#include "messaging/MessagesPanel.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"
#include "shell/DynEdit.h"

#include <QTest>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SecureRequestsTest : public ServiceFixture, public testing::WithParamInterface<bool> {
protected:
    void beforeStart() override { endpoint.allowPlainHttp = GetParam(); }

    struct Received {
        std::string scheme; // "http" or "https"
        std::string page;
        std::string fields;
    };
    // Every request zupd received, oldest first.
    std::vector<Received> received() {
        std::vector<Received> all;
        std::istringstream lines(zupd->admin({"requests"}));
        for (std::string line; std::getline(lines, line);) {
            // time, "METHOD scheme", page, fields
            std::istringstream columns(line);
            std::string mdt, method;
            Received r;
            std::getline(columns, mdt, '\t');
            std::getline(columns, method, '\t');
            std::getline(columns, r.page, '\t');
            std::getline(columns, r.fields);
            r.scheme = method.substr(method.find(' ') + 1);
            all.push_back(r);
        }
        return all;
    }
};

} // namespace

TEST_P(SecureRequestsTest, OnlyPasswordsNeedTlsWhenPlainHttpIsAllowedElseEverythingGoesOverIt) {
    const bool plainAllowed = GetParam();
    // A person logs in, sends a message, looks at the messages and logs out.
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    auto* messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    ASSERT_TRUE(settled({&messages->inboxWorker(), &messages->outboxWorker()}));
    auto* compose = qobject_cast<ComposePanel*>(main().findPanel(115));
    QTest::keyClicks(compose->edit(), QStringLiteral("0821110002 over which wire?"));
    compose->button()->click();
    ASSERT_TRUE(settled(main().worker(MainWindow::SendWorker)));
    ASSERT_EQ(main().outbox().children().count(), 1) << "the message sent";
    showPanel(LoginPanel::templateId);
    ASSERT_TRUE(settled(loginPanel().worker()));

    std::set<std::string> pages;
    for (const Received& r : received()) {
        SCOPED_TRACE(r.page + " " + r.fields);
        pages.insert(r.page);
        const bool carriesPassword = r.fields.find("passwd=") != std::string::npos;
        EXPECT_EQ(r.scheme, plainAllowed && !carriesPassword ? "http" : "https");
    }
    for (const char* page :
         {"session.asp", "poll.asp", "contacts.asp", "inbox.asp", "outbox.asp", "dsms.asp"})
        EXPECT_TRUE(pages.count(page)) << "no request for " << page;
}

INSTANTIATE_TEST_SUITE_P(Transport, SecureRequestsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "PlainHttpAllowed" : "ByDefault";
                         });
