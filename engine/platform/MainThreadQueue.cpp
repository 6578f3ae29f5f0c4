#include "engine/platform/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> closure) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(closure));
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

} // namespace engine
