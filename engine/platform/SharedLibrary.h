#pragma once
// SharedLibrary: a system library opened when a feature first needs it (dlopen) instead of by the
// loader at start: libcurl, libsecret, SDL_mixer and SDL_image bring in some sixty further libraries
// between them, which took most of the start of a run that uses none of them.
//
// A library that cannot be opened, or lacks a function, is one error line naming it and what is lost;
// the feature then fails as it does without a server, a keyring or a sound device. The library is
// never closed: the threads it starts (SDL_mixer's mixer, libcurl's resolver) may outlive its users.
// Any thread. Each user keeps its library in a function-local static, so that it is opened once even
// when two threads ask together.

#include <string>

namespace engine {

// One opened system library and the functions found in it.
class SharedLibrary {
public:
    // Opens `soname` (e.g. "libcurl.so.4"); `feature` says in the error line what goes without it.
    SharedLibrary(const char* soname, const char* feature);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // True while the library is open and every function bound so far was found.
    bool isUsable() const { return handle_ != nullptr && error_.empty(); }
    // Why it is not usable: "libcurl.so.4: cannot open shared object file ..." or a missing function.
    const std::string& error() const { return error_; }

    // Sets `slot` to the function `name`; on failure the library becomes unusable and says why.
    template <typename Function> void bind(Function*& slot, const char* name) {
        slot = reinterpret_cast<Function*>(find(name));
    }

    // Writes the error line once, when the library turned out unusable after its functions were bound.
    void reportIfUnusable() const;

private:
    void* find(const char* name);

    const char* soname_;
    const char* feature_;
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace engine
