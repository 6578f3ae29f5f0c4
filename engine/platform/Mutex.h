#pragma once
// Mutex: a non-recursive mutex for locks taken on every server message and every posted closure.
// Uncontended, lock and unlock are one atomic instruction each (std::mutex goes through pthread's,
// some fifty instructions a pair); a thread that finds it held sleeps until it is let go (an atomic
// wait, a futex on Linux), it does not spin. Meets the standard's Lockable: std::lock_guard and
// std::unique_lock take it, std::condition_variable_any waits with it.

#include <atomic>

namespace engine {

// A lock that costs nothing beyond its atomic while nobody waits for it.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() {
        int state = kFree;
        if (!state_.compare_exchange_strong(state, kLocked, std::memory_order_acquire)) lockContended(state);
    }
    bool try_lock() {
        int state = kFree;
        return state_.compare_exchange_strong(state, kLocked, std::memory_order_acquire);
    }
    void unlock() {
        if (state_.exchange(kFree, std::memory_order_release) == kContended) state_.notify_one();
    }

private:
    // Held, and maybe waited for: whoever takes it from here on marks it kContended, so that the
    // unlock that follows wakes the next sleeper.
    void lockContended(int state) {
        if (state != kContended) state = state_.exchange(kContended, std::memory_order_acquire);
        while (state != kFree) {
            state_.wait(kContended, std::memory_order_relaxed);
            state = state_.exchange(kContended, std::memory_order_acquire);
        }
    }

    static constexpr int kFree = 0, kLocked = 1, kContended = 2;
    std::atomic<int> state_{kFree};
};

} // namespace engine
