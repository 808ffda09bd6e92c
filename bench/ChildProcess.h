#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

// Starts a program with the bench's environment; out and in, when given, become its standard
// output and input. The process id, -1 when it did not start.
inline int spawnProcess(std::vector<std::string> args, int out = -1, int in = -1) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A whole run of a program: how long it took from start to end, its peak resident memory and
// what it printed.
struct FinishedRun {
    bool exitedCleanly = false;
    double seconds = 0;
    double peakMegabytes = 0;
    std::string output;
};

inline FinishedRun runToEnd(std::vector<std::string> args) {
    FinishedRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const int pid = spawnProcess(std::move(args), pipeFds[1]);
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Gives the children an empty home of the bench's own, so that no earlier settings or login are
// read, and a runtime folder of their own, so that a pelmix the user runs is not the one shown.
inline void useEmptyHome() {
    std::string pattern = std::filesystem::temp_directory_path() / "pelmix-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, pattern.c_str(), 1);
}
