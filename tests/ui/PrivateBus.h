#pragma once

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A D-Bus session bus of the test's own (a dbus-daemon), gone with the object. It starts no
// services of the system's on demand, so that only what the test runs answers on it.
class PrivateBus {
public:
    PrivateBus() {
        char config[] = "/tmp/pelmix-bus-XXXXXX";
        const int file = mkstemp(config);
        if (file < 0)
            return;
        const std::string text =
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>";
        const bool written = write(file, text.data(), text.size()) == ssize_t(text.size());
        close(file);
        configFile_ = config;
        if (written)
            start("--config-file=" + configFile_);
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!configFile_.empty())
            unlink(configFile_.c_str());
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

private:
    void start(std::string configOption) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char program[] = "dbus-daemon";
        char nofork[] = "--nofork";
        char print[] = "--print-address=1";
        char* argv[] = {program, configOption.data(), nofork, print, nullptr};
        if (posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The daemon prints its address once it listens.
        char c = 0;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            address_ += c;
        close(out[0]);
    }

    std::string configFile_;
    pid_t pid_ = -1;
    std::string address_;
};

// A keyring (gnome-keyring-daemon with its secrets) on a bus, for a home of the test's own: its
// login keyring is made and unlocked with a password given on standard input.
class PrivateKeyring {
public:
    PrivateKeyring(const std::string& busAddress, const std::string& home) {
        int in[2];
        if (pipe(in) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        std::vector<std::string> env{"DBUS_SESSION_BUS_ADDRESS=" + busAddress, "HOME=" + home,
                                     "XDG_DATA_HOME=" + home + "/data", "XDG_RUNTIME_DIR=" + home,
                                     "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char program[] = "/usr/bin/gnome-keyring-daemon";
        char foreground[] = "--foreground";
        char components[] = "--components=secrets";
        char unlock[] = "--unlock";
        char* argv[] = {program, foreground, components, unlock, nullptr};
        if (posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        const char password[] = "keyring-password";
        const bool written = write(in[1], password, sizeof password - 1) > 0;
        close(in[1]);
        if (!written)
            pid_ = -1;
    }
    ~PrivateKeyring() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};
