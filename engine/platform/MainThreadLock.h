#pragma once
// MainThreadLock: a non-recursive lock that only the main thread takes. It makes a group of changes
// one step (a screen switch, a dialog opening, a match update) and catches a step begun inside
// another. As every holder runs on the one thread, holding it is a flag: no atomic instruction, and
// nobody ever waits for it. Debug builds check that it is not taken twice and that every lock comes
// from the thread that took it first. Meets the standard's BasicLockable: std::lock_guard and
// std::unique_lock take it.

#include <cassert>
#include <thread>

namespace engine {

// A lock for the main thread's own multi-part changes.
class MainThreadLock {
public:
    MainThreadLock() = default;
    MainThreadLock(const MainThreadLock&) = delete;
    MainThreadLock& operator=(const MainThreadLock&) = delete;

    void lock() {
        assert(!held_ && "taken again by its holder");
        assert(onOwnerThread() && "taken off the thread that first took it");
        held_ = true;
    }
    void unlock() {
        assert(held_ && "let go without being held");
        held_ = false;
    }
    bool held() const { return held_; }

private:
    bool onOwnerThread() {
        if (owner_ == std::thread::id()) owner_ = std::this_thread::get_id();
        return owner_ == std::this_thread::get_id();
    }

    bool held_ = false;
    std::thread::id owner_; // the first taker; checked by debug builds
};

} // namespace engine
