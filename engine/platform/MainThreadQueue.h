#pragma once
// MainThreadQueue: closures posted from any thread, run later on the main thread in posting order.
//
// The director owns one and drains it once a frame (after the per-frame updates, before physics).
// A closure posted while the queue is being drained waits for the next drain, so a closure that
// re-posts itself runs once a frame, never in a loop. Thread-safe; post() never blocks for long.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    void post(std::function<void()> closure);
    // Main thread only. Runs what was posted before the call; returns how many ran.
    std::size_t runPending();
    bool empty() const;

private:
    mutable std::mutex mutex_; // guards pending_
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_; // main thread only
};

} // namespace engine
