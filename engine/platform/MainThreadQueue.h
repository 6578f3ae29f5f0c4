#pragma once
// MainThreadQueue: closures posted from any thread, run later on the main thread in posting order.
//
// The director owns one and drains it once a frame (after the per-frame updates, before physics).
// A closure posted while the queue is being drained waits for the next drain, so a closure that
// re-posts itself runs once a frame, never in a loop. Thread-safe; post() never blocks for long.
// A small closure is posted without an allocation of its own (see Task).

#include "engine/platform/Mutex.h"
#include "engine/platform/Task.h"

#include <chrono>
#include <condition_variable>
#include <vector>

namespace engine {

// The queue of closures waiting for the main thread.
class MainThreadQueue {
public:
    void post(Task&& closure);
    // Main thread only. Runs what was posted before the call; returns how many ran.
    std::size_t runPending();
    bool empty() const;
    // Drops what was posted and not yet run (the director's reset between tests).
    void clear();
    // Blocks until something is pending or `limit` has passed; true when something is pending.
    // For tests and tools that drain the queue themselves while a worker thread delivers to it.
    bool waitForPending(std::chrono::milliseconds limit) const;

private:
    mutable Mutex mutex_; // guards pending_ and waiters_; taken twice for every closure
    mutable std::condition_variable_any posted_;
    mutable int waiters_ = 0; // threads in waitForPending: a post wakes nobody when there are none
    std::vector<Task> pending_;
    std::vector<Task> running_; // main thread only
};

} // namespace engine
