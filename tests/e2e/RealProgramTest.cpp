#include "../service/Zupd.h"
#include "../ui/TemporaryHome.h"

#include "session/SettingsStore.h"
#include "support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A process of the test's own, stopped when the test ends.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          int outputFd = -1) {
        std::vector<std::string> env(extraEnv);
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outputFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// An X server on a free display; empty when Xvfb is not there.
std::string startXvfb(std::unique_ptr<Child>& xvfb) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::string();
    xvfb = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1",
                                                            "-nolisten", "tcp", "-screen", "0",
                                                            "1024x768x24"},
                                   std::vector<std::string>{}, fds[1]);
    close(fds[1]);
    std::string display;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    close(fds[0]);
    return display.empty() ? display : ":" + display;
}

} // namespace

TEST(RealProgram, LogsInWithTheStoredKeyAndPollsTheService) {
    TemporaryHome home;
    Zupd zupd;
    // Ann switched auto login on in an earlier run: the settings hold her protected key.
    const std::string skey = zupd.login(demo::ann, demo::annPassword);
    Reply issued =
        zupd.post("/app/profile.asp",
                  "action=save&cn=" + formEncode(demo::ann) + "&skey=" + skey + "&akey=new", true);
    const std::string akey = issued.find("session").attribute("akey").value();
    ASSERT_FALSE(akey.empty());
    {
        SettingsStore settings;
        settings.setLastUser(String(demo::ann));
        settings.setAutoLoginKey(String(akey));
    }

    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    Child pelmix({PELMIX_PATH, "--home-host=127.0.0.1",
                  "--http-port=" + std::to_string(zupd.httpPort()),
                  "--https-port=" + std::to_string(zupd.httpsPort()), "--ca-file=" + zupd.caFile()},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});

    auto polledWithSession = [&] {
        const std::string log = zupd.admin({"requests", "poll.asp"});
        return log.find("cn=ann@zup.test") != std::string::npos;
    };
    // Each check starts a zupd admin: check seldom.
    ASSERT_TRUE(waitUntil(polledWithSession, "a poll with Ann's session", waitLimit,
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }));
    EXPECT_TRUE(pelmix.running());
    const std::string logins = zupd.admin({"requests", "session.asp"});
    EXPECT_NE(logins.find("akey="), std::string::npos) << logins;
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
