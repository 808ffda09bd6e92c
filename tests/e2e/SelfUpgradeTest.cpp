// The real program upgrading itself in an install folder of the test's own: the idle library
// fetched at start, then a newer program downloaded, put in place by its upgrade copy and
// started, logged in again with the credentials handed over on its command line.
#include "../service/Zupd.h"
#include "../ui/TemporaryHome.h"

#include "Processes.h"
#include "platform/DataProtection.h"
#include "support/FileText.h"
#include "support/Wait.h"
#include "upgrade/RestartParameters.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lines of a log that hold every one of the parts.
int linesWith(const std::string& log, const std::vector<std::string>& parts) {
    int found = 0;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string_view line(log.data() + start, end - start);
        bool all = true;
        for (const std::string& part : parts)
            all = all && line.find(part) != std::string_view::npos;
        found += all ? 1 : 0;
        start = end + 1;
    }
    return found;
}

int count(const std::string& log, const std::string& part) {
    int found = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1))
        ++found;
    return found;
}

// Every process of the machine: its id, what it runs and its command line.
struct Process {
    pid_t pid;
    std::string executable;
    std::string commandLine; // arguments joined by NUL bytes
};

std::vector<Process> processes() {
    std::vector<Process> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        const fs::path executable = fs::read_symlink(entry.path() / "exe", error);
        found.push_back({static_cast<pid_t>(std::stoi(name)), error ? "" : executable.string(),
                         fileText((entry.path() / "cmdline").string())});
    }
    return found;
}

} // namespace

TEST(RealProgram, UpgradesItselfAndComesBackLoggedIn) {
    TemporaryHome home;
    Zupd zupd({"--poll-period", "1"});
    const std::string install = home.path() + "/install";
    fs::create_directories(install);
    fs::copy_file(PELMIX_PATH, install + "/pelmix");

    // The newer build: this very program, saying 2.2.5.2 of itself, and the library it expects.
    std::string newer = fileText(PELMIX_PATH);
    for (std::size_t at = newer.find("2.2.5.1"); at != std::string::npos;
         at = newer.find("2.2.5.1", at))
        newer.replace(at, 7, "2.2.5.2");
    writeFile(zupd.dataDir() + "/pelmix-2.2.5.2", newer);
    zupd.admin({"sign", zupd.dataDir() + "/pelmix-2.2.5.2", zupd.dataDir() + "/program.signed",
                "--role", "program", "--version", "2.2.5.2"});
    zupd.admin({"sign", ZUPFOLLOW_PATH, zupd.dataDir() + "/library.signed", "--role",
                "idle-library", "--version", "1.1.0.1"});
    zupd.admin({"announce-module", "1.1.0.1", zupd.dataDir() + "/library.signed", "--name",
                "zupfollow.so"});

    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    // Started as an earlier upgrade leaves it: Ann's credentials handed over, protected.
    const std::string parameters =
        restart_parameters::build(demo::ann, demo::annPassword, DataProtection(home.keyFile()))
            .str();
    Child pelmix({install + "/pelmix", "--home-host=127.0.0.1",
                  "--http-port=" + std::to_string(zupd.httpPort()),
                  "--https-port=" + std::to_string(zupd.httpsPort()), "--ca-file=" + zupd.caFile(),
                  parameters},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});

    auto polls = [&] { return zupd.admin({"requests", "poll.asp"}); };
    auto logins = [&] { return count(zupd.admin({"requests", "session.asp"}), "passwd="); };
    // None of the program's processes (the program, its upgrade copy, the restarted program)
    // ever shows the login name or the password on its command line.
    bool clearCredentials = false;
    auto lookedAtEveryProcess = [&] {
        for (const Process& process : processes()) {
            if (!process.executable.starts_with(install + "/"))
                continue;
            if (process.commandLine.find(demo::annPassword) != std::string::npos ||
                process.commandLine.find(demo::ann) != std::string::npos)
                clearCredentials = true;
        }
        return true;
    };
    const std::string annsSession = "cn=" + std::string(demo::ann);
    ASSERT_TRUE(waitSeldom(
        [&] {
            return lookedAtEveryProcess() &&
                   linesWith(polls(), {annsSession, "av=2.2.5.1", "d1v=1.1.0.1"}) > 0;
        },
        "a poll of Ann's session with the library fetched and loaded"));
    EXPECT_EQ(fileText(install + "/zupfollow.so"), fileText(ZUPFOLLOW_PATH));
    EXPECT_EQ(logins(), 1);

    zupd.admin({"announce-client", "2.2.5.2", zupd.dataDir() + "/program.signed", "--name",
                "pelmix-2.2.5.2"});
    ASSERT_TRUE(waitSeldom(
        [&] {
            return lookedAtEveryProcess() && linesWith(polls(), {annsSession, "av=2.2.5.2"}) > 0;
        },
        "the new program's poll in Ann's session"));
    EXPECT_FALSE(clearCredentials);
    // (Its exit code is not looked at: at exit the leak checker reports a block of the system's
    // D-Bus library that the desktop plugin keeps.)
    EXPECT_TRUE(waitSeldom([&] { return !pelmix.running(); }, "the old program to end"));
    EXPECT_EQ(fileText(install + "/pelmix"), newer);
    EXPECT_FALSE(fs::exists(install + "/zup"));
    EXPECT_EQ(logins(), 2);

    // The new program runs from the install folder, handed Ann's session, and is ended here.
    int running = 0;
    for (const Process& process : processes()) {
        if (process.executable != install + "/pelmix")
            continue;
        ++running;
        EXPECT_NE(process.commandLine.find("<prm><upg>1</upg><cn>"), std::string::npos)
            << process.pid << ": " << process.commandLine;
        kill(process.pid, SIGTERM);
    }
    EXPECT_EQ(running, 1);
    EXPECT_TRUE(waitSeldom(
        [&] {
            for (const Process& process : processes()) {
                if (process.executable == install + "/pelmix")
                    return false;
            }
            return true;
        },
        "the new program to end"));
}
