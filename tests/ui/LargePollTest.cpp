// A poll that brings thousands of messages at once, against zupd: the inbox takes them in over
// several events, and what the person does meanwhile (logging out, asking for another poll) loses
// none of them, shows none twice and keeps their order.
#include "MessagesView.h"
#include "ServiceFixture.h"

#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "shell/Controls.h"
#include "shell/SkinListView.h"
#include "support/Wait.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// More than three slices of the inbox's intake, the last one short.
constexpr int manyMessages = 3 * MessageWindows::kReceivedPerSlice + 1;

class LargePollTest : public LoggedInFixture {
protected:
    // Only the polls a test starts run.
    LargePollTest() { serveOptions = {"--poll-period", "3600"}; }

    RequestWorker& poller() { return main().worker(MainWindow::PollWorker); }
    MessagesPanel& messages() {
        return *qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
    }

    // Ben's messages "prefix 1" ... "prefix count" wait at the service for Ann's next poll.
    std::vector<std::string> benSends(const std::string& prefix, int count) {
        zupd->admin(
            {"deliver", demo::ann, demo::benNumber, prefix, "--count", std::to_string(count)});
        std::vector<std::string> texts;
        for (int i = 1; i <= count; ++i)
            texts.push_back(prefix + " " + std::to_string(i));
        return texts;
    }
    // Starts a poll and waits, handling no event meanwhile, until its answer has arrived: its
    // completion is then queued, and whatever is posted next is handled after it.
    void pollAnswerQueued() {
        ASSERT_TRUE(main().poll(false, false));
        ASSERT_TRUE(waitUntil([this] { return !poller().attemptRunning(); }, "the poll's answer"));
    }
    std::vector<std::string> inboxTexts() {
        std::vector<std::string> texts;
        for (const XmlNode* message : main().inbox().children())
            texts.push_back(message->textRef().str());
        return texts;
    }
    // The rows of the messages list, newest first: each row's text after its sender.
    std::vector<std::string> rowTexts() {
        const QAbstractItemModel& rows = *messages().list()->model();
        std::vector<std::string> texts;
        for (int row = 0; row < rows.rowCount(); ++row) {
            const std::string shown = rows.index(row, 0).data().toString().toStdString();
            texts.push_back(shown.substr(shown.find('\t') + 1));
        }
        return texts;
    }
    // The received view of the messages panel, as a person opens it.
    std::vector<std::string> shownTexts() {
        showPanel(MessagesPanel::templateId);
        showMessagesView(messages(), false);
        return rowTexts();
    }
    static std::vector<std::string> newestFirst(std::vector<std::string> texts) {
        std::reverse(texts.begin(), texts.end());
        return texts;
    }
};

} // namespace

TEST_F(LargePollTest, ALogoutRightAfterALargePollDropsTheRestAndNothingIsShownAfter) {
    const std::vector<std::string> sent = benSends("early", manyMessages);
    pollAnswerQueued();
    chooseStatusMenu("logout");
    ASSERT_TRUE(waitForIdle());
    pump();
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_TRUE(main().inbox().children().isEmpty());
    EXPECT_TRUE(openViewers().empty());
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_FALSE(poller().answerPending());

    // The service handed them out with that poll; the next session's inbox load brings every
    // one of them back, once, in order.
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    ASSERT_TRUE(waitFor([this] { return !messages().inboxWorker().busy(); }, "the inbox load"));
    pump();
    EXPECT_EQ(inboxTexts(), sent);
    EXPECT_EQ(shownTexts(), newestFirst(sent));
}

TEST_F(LargePollTest, APollAfterALargeOneBringsEveryMessageOnceInOrder) {
    std::vector<std::string> sent = benSends("first", manyMessages);
    pollAnswerQueued();
    const std::vector<std::string> later = benSends("second", 3);
    // Asked for while the inbox still takes the first answer in: it must not overtake it.
    main().postCommand(CMD_POLL_NOW);
    ASSERT_TRUE(settled(poller()));
    EXPECT_EQ(static_cast<int>(openViewers().size()), MessageWindows::kMostOpenViewers);

    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(settled(poller()));
    sent.insert(sent.end(), later.begin(), later.end());
    EXPECT_EQ(inboxTexts(), sent);
    EXPECT_EQ(shownTexts(), newestFirst(sent));
}
