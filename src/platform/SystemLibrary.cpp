#include "platform/SystemLibrary.h"

#include <dlfcn.h>

SystemLibrary::SystemLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : std::string("cannot load ") + soname;
    }
}

void* SystemLibrary::symbol(const char* name) {
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found)
        error_ = std::string("no ") + name + " in the library";
    return found;
}
