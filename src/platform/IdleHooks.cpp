/*
 * Finds the idle-hook library from the running executable's location and holds it open through the
 * dynamic loader. The loader counts opens of a library itself, and references_ mirrors that count,
 * so each successful load needs one dlclose. Pointers obtained from symbol() must not be used
 * after the last release.
 */
#include "platform/IdleHooks.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

std::string programFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute())
        return std::string();
    return executable.parent_path().string();
}

std::string idleLibraryPath() {
    const std::string folder = programFolder();
    if (folder.empty())
        return std::string();
    const std::filesystem::path beside = std::filesystem::path(folder) / kIdleLibraryFileName;
    std::error_code error;
    if (std::filesystem::exists(beside, error))
        return beside.string();
    return (std::filesystem::path(folder) / PELMIX_PRIVATE_DIR_FROM_PROGRAM / kIdleLibraryFileName)
        .lexically_normal()
        .string();
}

IdleHooks::~IdleHooks() {
    releaseAll();
}

// The empty path idleLibraryPath gives for an unknown folder is refused here too, since it is not
// absolute.
bool IdleHooks::load(const std::string& path) {
    // A bare name would make the loader search its own paths.
    if (!std::filesystem::path(path).is_absolute())
        return false;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // The loader returns the same handle for a library already open, so a different handle means
    // another library. It is closed again and the first one stays loaded.
    if (handle_ && handle != handle_) {
        dlclose(handle);
        return false;
    }
    handle_ = handle;
    ++references_;
    return true;
}

void* IdleHooks::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void IdleHooks::releaseOnce() {
    if (!handle_)
        return;
    dlclose(handle_);
    if (--references_ == 0)
        handle_ = nullptr;
}

void IdleHooks::releaseAll() {
    // Ends because releaseOnce clears handle_ when the count reaches 0.
    while (handle_)
        releaseOnce();
}
