#include "engine/platform/MainThreadQueue.h"

#include <mutex>

namespace engine {

void MainThreadQueue::post(Task&& closure) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(closure));
        wake = waiters_ > 0;
    }
    if (wake) posted_.notify_all();
}

std::size_t MainThreadQueue::runPending() {
    {
        std::lock_guard lock(mutex_);
        running_.swap(pending_);
    }
    for (auto& closure : running_) closure();
    const std::size_t ran = running_.size();
    running_.clear(); // keeps its capacity: a typical frame allocates nothing here
    return ran;
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

bool MainThreadQueue::waitForPending(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    ++waiters_;
    const bool pending = posted_.wait_for(lock, limit, [this] { return !pending_.empty(); });
    --waiters_;
    return pending;
}

void MainThreadQueue::clear() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }
    // Destroyed outside the lock: a closure's captures may post again when they go.
}

} // namespace engine
