#include "engine/platform/SharedLibrary.h"

#include "engine/platform/Diagnostics.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname, const char* feature) : soname_(soname), feature_(feature) {
    // RTLD_LOCAL: nothing else in the program resolves its names against this library by accident.
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : std::string(soname) + ": cannot be opened";
    }
}

void* SharedLibrary::find(const char* name) {
    if (!handle_) return nullptr;
    ::dlerror(); // clears an older error, so that a null address is told apart from a failure
    void* address = ::dlsym(handle_, name);
    if (!address && error_.empty()) error_ = std::string(soname_) + " has no function " + name;
    return address;
}

void SharedLibrary::reportIfUnusable() const {
    if (isUsable()) return;
    diagnostics::error(error_ + "; " + feature_);
}

} // namespace engine
