// Thousands of polls against zupd while messages arrive and delivery reports come back at random,
// with a logout and login every so often, as a long day of use would go. The suite runs it short;
// tools/soak runs it long (PELMIX_SOAK_POLLS, PELMIX_SOAK_RELOGIN_EVERY, PELMIX_SOAK_SEED) and
// prints the resident size and the heap in use as it goes; the sanitizers judge leaks and errors
// at the end.
#include "MessagesView.h"
#include "PersonInput.h"
#include "ServiceFixture.h"
#include "messaging/ComposePanel.h"
#include "messaging/MessagesPanel.h"
#include "messaging/RecipientList.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/SkinListView.h"

#include <QTest>

#include <malloc.h>

// The sanitizer's count of the bytes the program holds (sanitizer/allocator_interface.h, which
// gcc does not ship).
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

unsigned long setting(const char* name, unsigned long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1;
}

// What the program holds on the heap now. Under the sanitizer the resident size also counts the
// sanitizer's own records of every thread and allocation, which grow with the run.
double heapMegabytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#endif
}

// Where a message of Ann's goes, and the delivery state its report leaves it in.
struct Destination {
    const char* number;
    unsigned finalFlags; // MessageStores::deliveryFlags once the report is in
};
const Destination destinations[] = {
    {"27821110002", 2}, // Ben
    {"27820000001", 2}, // Echo, who answers
    {"27829990123", 2}, // a handset of no account
    {"27829990000", 4}, // a number that cannot be reached
};

class SoakTest : public LoggedInFixture {
protected:
    void SetUp() override {
        LoggedInFixture::SetUp();
        if (HasFatalFailure())
            return;
        for (const std::string& cn : {demo::ann, demo::ben})
            zupd->admin({"set-credits", cn, "1000000"});
        ben = zupd->login(demo::ben, demo::benPassword);
        ASSERT_FALSE(ben.empty());
        messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
        compose = qobject_cast<ComposePanel*>(main().findPanel(115));
        ASSERT_NE(messages, nullptr);
        ASSERT_NE(compose, nullptr);
    }

    // A text never sent before, of up to 60 random characters after its number, some of them
    // two or three bytes long.
    std::string randomText() {
        static const char* const pieces[] = {"a", "b", "z", " ", "7", "?", "é", "ü", "€", "ñ"};
        std::string text = "m" + std::to_string(++textsMade) + " ";
        const int length = std::uniform_int_distribution<int>(0, 60)(random);
        for (int i = 0; i < length; ++i)
            text += pieces[std::uniform_int_distribution<int>(0, 9)(random)];
        // An edge space might be trimmed on the way.
        return text + "x";
    }

    // Ben sends Ann a message over the service; a session the service ended is started again.
    void benSendsAnn(const std::string& text) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Reply reply =
                zupd->post("/app/dsms.asp", sessionOf(demo::ben, ben) + "&msg=" + formEncode(text) +
                                                "&sci=0&toNRs=" + demo::annNumber);
            ASSERT_EQ(reply.status, 200) << reply.body;
            if (reply.rc() == "0") {
                expectedInbox.push_back(text);
                return;
            }
            ben = zupd->login(demo::ben, demo::benPassword);
        }
        FAIL() << "Ben could not send: " << text;
    }

    // Ann types a message in the compose panel and presses "sms", as a person does.
    void annSends(const Destination& to, const std::string& text) {
        main().recipients().appendNumber(to.number);
        typeKeys(compose->edit(), text);
        compose->button()->click();
        pump();
        ASSERT_TRUE(settled(main().worker(MainWindow::SendWorker)));
        // The sent view shows it as the service took it, not marked failed.
        const XmlNode* record = nullptr;
        for (const XmlNode* message : main().outbox().children()) {
            if (message->text().str() == text)
                record = message;
        }
        ASSERT_NE(record, nullptr) << "no record of the message sent: " << text;
        ASSERT_FALSE(record->childText("dispStatus") == "5")
            << "the send of " << text
            << " failed: " << nodeText(record->find("smsStatusText")).str();
        sentFlags[text] = to.finalFlags;
        if (to.number == demo::echoNumber)
            expectedInbox.push_back("echo: " + text);
    }

    // The poll timer fires at once instead of after its period.
    void poll() {
        ASSERT_TRUE(main().fireTimer(TIMER_POLL)) << "the poll timer is not armed";
        ASSERT_TRUE(settled(main().worker(MainWindow::PollWorker)));
    }

    void closeViewers() {
        for (MessageViewer* viewer : openViewers())
            viewer->close();
        pump();
    }

    std::vector<std::string> inboxTexts() {
        std::vector<std::string> texts;
        for (const XmlNode* message : main().inbox().children())
            texts.push_back(message->text().str());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // Every message sent to Ann has arrived once, and every report of Ann's messages is in.
    bool allArrived() {
        std::vector<std::string> expected = expectedInbox;
        std::sort(expected.begin(), expected.end());
        if (inboxTexts() != expected)
            return false;
        for (const XmlNode* message : main().outbox().children()) {
            const auto sent = sentFlags.find(message->text().str());
            if (sent == sentFlags.end() || MessageStores::deliveryFlags(*message) != sent->second)
                return false;
        }
        return main().outbox().children().count() == static_cast<int>(sentFlags.size());
    }

    // Erases everything received and sent through the messages panel, as a person clears it.
    void eraseEverything() {
        showPanel(MessagesPanel::templateId);
        for (bool sent : {false, true}) {
            showMessagesView(*messages, sent);
            if (messages->list()->count() == 0)
                continue;
            messages->sendCommand(CMD_SELECT_ALL);
            pump();
            messages->sendCommand(CMD_ITEM_ERASE);
            ASSERT_TRUE(settled(sent ? messages->outboxWorker() : messages->inboxWorker()));
            pump();
        }
        ASSERT_TRUE(main().inbox().children().isEmpty()) << "the erase left received messages";
        ASSERT_TRUE(main().outbox().children().isEmpty()) << "the erase left sent messages";
        received += static_cast<int>(expectedInbox.size());
        reported += static_cast<int>(sentFlags.size());
        expectedInbox.clear();
        sentFlags.clear();
        showPanel(115);
    }

    void logOutAndIn() {
        chooseStatusMenu("logout");
        ASSERT_TRUE(waitFor([&] { return shownPanel() == LoginPanel::templateId; },
                            "the login panel after the logout"));
        ASSERT_TRUE(main().inbox().children().isEmpty()) << "the logout kept received messages";
        // A login pressed while the logout exchange still runs is dropped.
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
        showPanel(115);
    }

    std::mt19937 random;
    int textsMade = 0;
    std::string ben;
    // Texts Ann's inbox must hold, and the delivery flags each message Ann sent must end with.
    std::vector<std::string> expectedInbox;
    std::map<std::string, unsigned> sentFlags;
    // Messages that arrived and reports that came back, checked and erased so far.
    int received = 0;
    int reported = 0;
    MessagesPanel* messages = nullptr;
    ComposePanel* compose = nullptr;
};

TEST_F(SoakTest, ThousandsOfPollsWithMessagesBothWaysAndLoginsInBetween) {
    const int polls = static_cast<int>(setting("PELMIX_SOAK_POLLS", 500));
    const int reloginEvery = static_cast<int>(setting("PELMIX_SOAK_RELOGIN_EVERY", 100));
    const auto seed = static_cast<unsigned>(setting("PELMIX_SOAK_SEED", std::random_device{}()));
    random.seed(seed);
    std::printf("soak: %d polls, logout and login every %d, seed %u\n", polls, reloginEvery, seed);
    std::fflush(stdout);
    double residentAtThousand = -1;
    double heapAtThousand = -1;
    for (int done = 1; done <= polls; ++done) {
        SCOPED_TRACE("poll " + std::to_string(done) + ", seed " + std::to_string(seed));
        const int roll = std::uniform_int_distribution<int>(0, 9)(random);
        if (roll < 2) {
            const int count = std::uniform_int_distribution<int>(1, 3)(random);
            for (int i = 0; i < count; ++i)
                ASSERT_NO_FATAL_FAILURE(benSendsAnn(randomText()));
        } else if (roll < 3) {
            const Destination& to = destinations[std::uniform_int_distribution<int>(0, 3)(random)];
            ASSERT_NO_FATAL_FAILURE(annSends(to, randomText()));
        }
        ASSERT_NO_FATAL_FAILURE(poll());
        closeViewers();
        if (done % reloginEvery == 0) {
            // Polls go on until everything sent has come back, then the account is cleared.
            ASSERT_TRUE(waitFor(
                [&] {
                    poll();
                    closeViewers();
                    return allArrived();
                },
                "every message sent to Ann and every report of hers in the client"));
            ASSERT_NO_FATAL_FAILURE(eraseEverything());
            ASSERT_NO_FATAL_FAILURE(logOutAndIn());
        }
        if (done % 500 == 0) {
            const double resident = residentMegabytes();
            const double heap = heapMegabytes();
            if (done == 1000) {
                residentAtThousand = resident;
                heapAtThousand = heap;
            }
            std::printf("soak: poll %d resident %.1f MB, heap in use %.1f MB, %d received, %d "
                        "reported",
                        done, resident, heap, received, reported);
            if (residentAtThousand > 0)
                std::printf(" (since poll 1000: resident %+.1f MB, heap %+.1f MB)",
                            resident - residentAtThousand, heap - heapAtThousand);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}

} // namespace
