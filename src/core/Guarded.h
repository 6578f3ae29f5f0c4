#pragma once
// Guarded<T>: a value shared between the main thread and the socket's receive thread.
//
// Readers get a whole copy (a consistent picture of a record); writers replace the value or change it
// inside update(), all under the value's own mutex. The lock is held only for the copy or the change,
// never across another call that could take a lock.

#include <mutex>
#include <utility>

template <typename T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Changes the value in place; `change` must not call back into anything that locks.
    template <typename F> void update(F&& change) {
        std::lock_guard lock(mutex_);
        change(value_);
    }

private:
    mutable std::mutex mutex_; // guards value_
    T value_{};
};
