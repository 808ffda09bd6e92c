// Answers no real service sends, from a service that means harm or has gone wrong: the program
// takes what it can, shows no error for a poll, and polls on as before.

#include "AppFixture.h"
#include "app/MainWindow.h"
#include "messaging/MessageViewer.h"
#include "net/RequestWorker.h"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::string receivedMessage(int id, const std::string& text) {
    return "<Message msgID=\"h" + std::to_string(id) + "\" mdt=\"2026-12-18 10:00:00\" " +
           "msisdn=\"27821110002\"><message>" + text + "</message></Message>";
}

std::string pollAnswer(const std::string& inside) {
    return "<?xml version=\"1.0\"?><Response><rc>0</rc>" + inside + "</Response>";
}

std::string manyReceived(int count) {
    std::string mo = "<MO>";
    for (int i = 0; i < count; ++i)
        mo += receivedMessage(i, "hi");
    return mo + "</MO>";
}

std::string deeplyNested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<MO>";
        close += "</MO>";
    }
    return open + close;
}

// The service's poll page, answering whatever the test has set.
class PollPage {
public:
    PollPage() {
        server_.Get("/app/poll.asp", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            response.set_content(answer_, "text/xml");
            ++served_;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~PollPage() {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    void answerWith(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    int served() const { return served_; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string answer_;
    std::atomic<int> served_{0};
};

class HostileAnswerTest : public AppFixture {
protected:
    HostileAnswerTest() {
        // The stand-in page speaks plain HTTP only.
        endpoint.allowPlainHttp = true;
        endpoint.plainPort = static_cast<unsigned>(page.port());
    }
    void SetUp() override {
        AppFixture::SetUp();
        logIn();
        main().session().profile.sound = 1;
    }
    // One poll with its retries, handled to the end.
    void pollOnce() {
        RequestWorker& poller = main().worker(MainWindow::PollWorker);
        ASSERT_TRUE(main().poll(false, false));
        ASSERT_TRUE(settled(poller));
    }
    int inboxCount() { return main().inbox().children().count(); }

    PollPage page;
};

} // namespace

TEST_F(HostileAnswerTest, AHugeOrDeepOrLongAnswerIsTakenWithoutHarm) {
    struct Case {
        const char* name;
        std::string answer;
        int received; // messages the inbox gains
        int viewers;  // viewers open afterwards
        int attempts; // requests the poll made
    };
    const int many = 100000;
    const std::string longText(1 << 20, 'x');
    const int longId = many + 1;
    const Case cases[] = {
        {"100,000 received messages", pollAnswer(manyReceived(many)), many,
         MessageWindows::kMostOpenViewers, 1},
        // Unreadable, so retried and then dropped like any broken poll answer.
        {"nested far deeper than any answer", pollAnswer(deeplyNested(100000)), 0, 0, 4},
        {"a message of 1 MB", pollAnswer("<MO>" + receivedMessage(longId, longText) + "</MO>"), 1,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
        const int before = inboxCount();
        const int servedBefore = page.served();
        const int soundsBefore = sound.played;
        page.answerWith(c.answer);
        pollOnce();
        EXPECT_EQ(inboxCount() - before, c.received);
        EXPECT_EQ(static_cast<int>(openViewers().size()), c.viewers);
        EXPECT_EQ(sound.played - soundsBefore, c.viewers); // one sound for each window shown
        EXPECT_EQ(page.served() - servedBefore, c.attempts);
        EXPECT_NE(shownPanel(), ErrorPanel::templateId);
        EXPECT_EQ(main().sessionState(), 1);

        // The next ordinary answer is taken as ever.
        page.answerWith(pollAnswer("<MO>" + receivedMessage(-1, "after") + "</MO>"));
        pollOnce();
        EXPECT_EQ(inboxCount() - before, c.received + 1);
    }
    // The long message is kept whole.
    const XmlNode* kept = main().inbox().find(nullptr, "h" + std::to_string(longId));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->parent()->childText("message").length(), static_cast<int>(longText.size()));
}
