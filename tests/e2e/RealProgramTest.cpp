#include "../service/Zupd.h"
#include "../ui/TemporaryHome.h"

#include "Processes.h"
#include "net/EndpointSettings.h"
#include "session/SettingsStore.h"
#include "support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <vector>

TEST(RealProgram, AnswersItsCommandLineWithoutADisplay) {
    // These stay unset for the tests that follow in this process; startPelmix() therefore names
    // the display and the Qt platform itself.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* output; // what standard output holds, or starts with
    } cases[] = {
        {{"--version"}, 0, "pelmix 2.2.5.1\n"},
        {{"--help"}, 0, "usage: pelmix"},
        {{"--http-port", "8080", "--bogus"}, 2, ""},
        {{"-x"}, 2, ""},
        {{"--http-port"}, 2, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{PELMIX_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runProgram(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_TRUE(run.output.starts_with(c.output)) << c.args.back() << ": " << run.output;
        if (c.args.front() == "--help") {
            EXPECT_NE(run.output.find("--version"), std::string::npos);
        }
    }
}

TEST(RealProgram, EverySettingItsHelpListsIsInTheReadmesSettingsList) {
    std::ifstream file(std::string(PELMIX_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(readme.empty());
    const RunResult help = runProgram({PELMIX_PATH, "--help"});
    const std::string& text = help.output;
    int settings = 0;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        const std::size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        const std::string name = text.substr(at, end - at);
        if (EndpointSettings::optionLength(name) == 0)
            continue;
        ++settings;
        EXPECT_NE(readme.find("| `" + name), std::string::npos) << name;
    }
    EXPECT_GT(settings, 0) << help.output;
}

namespace {

// Ann switched auto login on in an earlier run (with these further profile fields): the settings
// hold her protected key. The session the switch was made in; empty when no key was issued.
std::string storeAnnsKey(Zupd& zupd, const std::string& fields = "") {
    const std::string skey = zupd.login(demo::ann, demo::annPassword);
    Reply saved =
        zupd.post("/app/profile.asp",
                  "action=save&" + sessionOf(demo::ann, skey) + "&akey=new" + fields, true);
    const std::string akey = saved.find("session").attribute("akey").value();
    if (akey.empty())
        return std::string();
    SettingsStore settings;
    settings.setLastUser(String(demo::ann));
    settings.setAutoLoginKey(String(akey));
    return skey;
}

// The real program on that display, pointed at this zupd.
std::unique_ptr<Child> startPelmix(const Zupd& zupd, const std::string& display) {
    // Child puts these variables ahead of the inherited ones, so a lookup that takes the first
    // match finds them even if the test's environment has its own.
    return std::make_unique<Child>(
        std::vector<std::string>{
            PELMIX_PATH, "--home-host=127.0.0.1", "--http-port=" + std::to_string(zupd.httpPort()),
            "--https-port=" + std::to_string(zupd.httpsPort()), "--ca-file=" + zupd.caFile()},
        std::vector<std::string>{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
}

int countLines(const std::string& log, const std::string& part) {
    int count = 0;
    // Counts occurrences, so two in one line count as two. The search goes on one character
    // further, so overlaps count as well: "aa" is found twice in "aaa".
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(RealProgram, LogsInWithTheStoredKeyAndPollsTheService) {
    TemporaryHome home;
    Zupd zupd;
    ASSERT_FALSE(storeAnnsKey(zupd).empty());

    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::unique_ptr<Child> pelmix = startPelmix(zupd, display);

    auto polledWithSession = [&] {
        const std::string log = zupd.admin({"requests", "poll.asp"});
        return log.find("cn=ann@zup.test") != std::string::npos;
    };
    ASSERT_TRUE(waitSeldom(polledWithSession, "a poll with Ann's session"));
    EXPECT_TRUE(pelmix->running());
    const std::string logins = zupd.admin({"requests", "session.asp"});
    // The poll shows that a session exists; this shows that a stored key was sent to get one.
    EXPECT_NE(logins.find("akey="), std::string::npos) << logins;
}

TEST(RealProgram, LeftAloneItGoesAwayAndInputBringsItBack) {
    TemporaryHome home;
    Zupd zupd;
    // Ann follows after 6 s without input and logs in by herself.
    const std::string skey = storeAnnsKey(zupd, "&followTime=6");
    ASSERT_FALSE(skey.empty());
    zupd.post("/app/session.asp", sessionOf(demo::ann, skey) + "&logout", true);

    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    // The idle-hook library beside the program asks this X server.
    const std::unique_ptr<Child> pelmix = startPelmix(zupd, display);

    auto sessionLog = [&] { return zupd.admin({"requests", "session.asp"}); };
    const int logoutsBefore = countLines(sessionLog(), "logout");
    ASSERT_TRUE(waitSeldom([&] { return countLines(sessionLog(), "akey=") == 1; },
                           "Ann's login with her key"));
    EXPECT_NE(sessionLog().find("d1v=1.1.0.1"), std::string::npos) << sessionLog();
    ASSERT_TRUE(waitSeldom([&] { return countLines(sessionLog(), "logout") == logoutsBefore + 1; },
                           "the logout of going away"));
    EXPECT_TRUE(waitSeldom(
        [&] {
            return runXdotool(display, {"search", "--name", "^< following$"});
        },
        "the caption \"< following\""));

    ASSERT_TRUE(runXdotool(display, {"mousemove", "300", "200"}));
    EXPECT_TRUE(waitSeldom([&] { return countLines(sessionLog(), "akey=") == 2; },
                           "a fresh login after the pointer moved"));
    EXPECT_TRUE(pelmix->running());
}

TEST(RealProgram, RunsOncePerUserAndARestartWaitsForTheOldOne) {
    TemporaryHome home;
    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::vector<std::string> start{PELMIX_PATH, "--http-port=9", "--https-port=9"};
    const std::vector<std::string> env{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"};
    const std::string socket = home.path() + "/pelmix.socket";
    auto listening = [&] { return std::filesystem::exists(socket); };

    auto first = std::make_unique<Child>(start, env);
    ASSERT_TRUE(waitSeldom(listening, "the first start listening"));
    Child second(start, env);
    EXPECT_EQ(second.waitFor(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(first->running());

    // The upgrade's restart waits for the program it replaces, then is the one that runs,
    // although the old one ended without cleaning up after itself.
    std::vector<std::string> restartArgs = start;
    restartArgs.push_back("<prm><upg>1</upg>");
    Child restart(restartArgs, env);
    first->kill();
    first.reset();
    auto lockHeld = [&] {
        const int probe = open((home.path() + "/pelmix.lock").c_str(), O_RDWR);
        const bool held = probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0;
        if (probe >= 0)
            close(probe);
        return held;
    };
    ASSERT_TRUE(waitSeldom(lockHeld, "the restart holding the lock"));
    Child another(start, env);
    EXPECT_EQ(another.waitFor(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(restart.running());
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
