#pragma once

#include <string>

// A library of the system opened when first needed rather than when the program starts: each
// library linked at start, with everything it pulls in, is loaded and relocated before the
// first window can appear. It stays loaded to the end of the process.
class SystemLibrary {
public:
    // soname as the loader knows it ("libcurl.so.4"), searched on the loader's own paths.
    explicit SystemLibrary(const char* soname);
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // What the loader said when it could not open the library, or a symbol was missing.
    const std::string& error() const { return error_; }

    // Points function at the exported symbol; false (and error set) when it is missing.
    template <class Function> bool resolve(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name);

    void* handle_ = nullptr;
    std::string error_;
};
