#pragma once

#include "IdleStandIn.h"
#include "ServiceFixture.h"
#include "support/FileText.h"
#include "window/Platform.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The programs the upgrade starts, recorded instead of run.
class RecordingLauncher : public ProgramLauncher {
public:
    struct Start {
        std::string path;
        std::vector<std::string> args;
    };
    bool start(const std::string& path, const std::vector<std::string>& args) override {
        started.push_back({path, args});
        return true;
    }
    std::vector<Start> started;
};

// An install folder of the test's own (a program file and the stand-in idle library, loaded
// from there), zupd to announce signed builds, and the restart recorded.
class UpgradeFixture : public ServiceFixture {
protected:
    void beforeStart() override {
        install = home.path() + "/install";
        std::filesystem::create_directories(install);
        writeFile(install + "/pelmix", "the installed program");
        if (withLibrary)
            std::filesystem::copy_file(idleStandIn("full"), install + "/zupfollow.so");
        platform.programFolder = install;
        platform.launcher = &launcher;
        // The stand-in library's last input is at tick 0: 100 s ago, so nobody goes away.
        platform.clock = &clock;
        platform.arguments = arguments;
    }

    // Every file of the install folder with its bytes.
    std::map<std::string, std::string> installed() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(install))
            files[entry.path().filename().string()] = fileText(entry.path().string());
        return files;
    }
    // The file signed by zupd's signer with that role and version (and other options).
    std::string sign(const std::string& file, const std::string& role, const std::string& version,
                     const std::vector<std::string>& options = {}) {
        const std::string out = zupd->dataDir() + "/signed-" + std::to_string(++signedFiles_);
        std::vector<std::string> args{"sign", file, out, "--role", role, "--version", version};
        args.insert(args.end(), options.begin(), options.end());
        zupd->admin(args);
        return out;
    }
    void announce(const char* command, const std::string& version, const std::string& file,
                  const std::string& name) {
        zupd->admin({command, version, file, "--name", name});
    }
    // A poll and the downloads its answer starts, each to its end.
    bool pollAndSettle() {
        return main().poll(false, false) &&
               settled({&main().worker(MainWindow::PollWorker), &main().executableWorker(),
                        &main().moduleWorker()});
    }
    std::size_t downloads(const std::string& name) { return requests(name).size(); }
    std::string caption() { return main().windowTitle().toStdString(); }
    std::string libraryVersion() { return main().idleLibraryVersion().str(); }

    bool withLibrary = true;
    std::vector<std::string> arguments;
    std::string install;
    RecordingLauncher launcher;
    StandInClock clock;

private:
    int signedFiles_ = 0;
};
