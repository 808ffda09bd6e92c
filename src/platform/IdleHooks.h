#pragma once

#include <string>

// The idle-hook library's file. It is loaded from the running program's own folder only, never
// the current directory: whoever controls that folder would otherwise run code in the client.
inline constexpr const char* kIdleLibraryFileName = "zupfollow.so";

// The folder of the running executable (absolute); empty when the system does not say.
std::string programFolder();

// The idle-hook library of this program: beside it when it runs from its build folder, else in
// the private library folder of the installed program; empty when the program's folder is unknown.
std::string idleLibraryPath();

// The idle-hook library loaded at run time. Every load takes one reference that a release gives
// back; the exports are looked up by name when they are used.
class IdleHooks {
public:
    IdleHooks() = default;
    // A library still loaded is released.
    ~IdleHooks();
    IdleHooks(const IdleHooks&) = delete;
    IdleHooks& operator=(const IdleHooks&) = delete;

    // Loads the library at an absolute path, or takes one more reference when it is loaded.
    bool load(const std::string& path);
    // The export of that name; null when the library is not loaded or has none.
    void* symbol(const char* name) const;
    // Gives back one reference; the last one unloads the library.
    void releaseOnce();
    // Gives back every reference.
    void releaseAll();
    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
    int references_ = 0;
};
