#include "upgrade/HandOver.h"

#include "platform/ProgramFiles.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

constexpr int kRenameAttempts = 100;
constexpr auto kRenameWait = std::chrono::milliseconds(100);

} // namespace

bool handOverUpgrade(const std::vector<std::string>& args) {
    std::error_code error;
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !running.is_absolute())
        return false;
    const std::filesystem::path folder = running.parent_path();
    if (running.filename() != kUpgradeCopyFileName) {
        std::filesystem::remove(folder / kUpgradeCopyFileName, error);
        return false;
    }
    // Renaming replaces the program even while an old copy of it still runs; the program
    // that started this copy may be finishing, so a failure is tried again for a while. This
    // process has no window yet: the waits hold up nobody.
    const std::filesystem::path target = folder / kProgramFileName;
    for (int attempt = 0;; ++attempt) {
        std::filesystem::rename(running, target, error);
        if (!error)
            break;
        if (attempt + 1 == kRenameAttempts) {
            std::fprintf(stderr, "pelmix: cannot replace %s: %s\n", target.c_str(),
                         error.message().c_str());
            return false;
        }
        std::this_thread::sleep_for(kRenameWait);
    }
    if (!startProgram(target.string(), args))
        std::fprintf(stderr, "pelmix: cannot start %s\n", target.c_str());
    return true;
}
