#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A config, data and runtime folder of the test's own, so that no test reads or writes the user's
// settings and every test starts as a first run.
class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern = std::filesystem::temp_directory_path() / "pelmix-home-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
        setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ + "/data").c_str(), 1);
        // The program's one-instance lock and socket: each test's programs are alone.
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::string& path() const { return path_; }
    std::string settingsFile() const { return path_ + "/config/norvane/pelmix.ini"; }
    std::string keyFile() const { return path_ + "/data/norvane/pelmix/protect.key"; }

private:
    std::string path_;
};
