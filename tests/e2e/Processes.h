#pragma once

#include "support/Wait.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The exit code once it ended within the limit; -1 when it did not (it is then stopped).
    int waitFor(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill();
        return -1;
    }
    // Ends it at once, as a crash would: nothing of its own clean-up runs.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Waits for the end; the exit code, -1 when it did not start or did not exit normally.
    int wait() {
        int status = 0;
        const bool exited = pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status);
        pid_ = -1;
        return exited ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// An X server on a free display; empty when Xvfb is not there.
inline std::string startXvfb(std::unique_ptr<Child>& xvfb) {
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

// Waits for the condition as support's waitUntil does, checking seldom: each check here starts
// a process (zupd admin, xdotool) or asks another one.
inline bool waitSeldom(const std::function<bool()>& condition, std::string_view what,
                       std::chrono::milliseconds limit = waitLimit) {
    return waitUntil(condition, what, limit,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
}

// Runs xdotool on that display (input as a person gives it, or a window search); true when it
// found or did what it was asked.
inline bool runXdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> command{"/usr/bin/xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    Child tool(command, {"DISPLAY=" + display});
    return tool.wait() == 0;
}
