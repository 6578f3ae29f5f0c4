#include "engine/platform/MainThreadQueue.h"

#include <mutex>

#ifdef __linux__
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {

namespace {
// The lane's producer and a waiter must each see the other's last write (each stores, then loads what
// the other stores). The producer posts for every server message and a waiter is rare (tests, tools),
// so the waiter pays for both: it has the kernel run a barrier on every thread of the process
// (membarrier), and the producer needs only the compiler's ordering. Without that system call the
// producer fences for itself.
bool registerProcessBarrier() {
#ifdef __linux__
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
    return false;
#endif
}

void producerFence(bool processBarrier) {
    if (processBarrier)
        std::atomic_signal_fence(std::memory_order_seq_cst);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
}

void waiterFence(bool processBarrier) {
#ifdef __linux__
    if (processBarrier) {
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0); // registered, it cannot fail
        return;
    }
#endif
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
} // namespace

MainThreadQueue::MainThreadQueue() : processBarrier_(registerProcessBarrier()) {}

MainThreadQueue::LaneClaim MainThreadQueue::claimLane() {
    if (laneOfThisThread_ != nullptr || laneClaimed_.exchange(true, std::memory_order_acquire)) return {};
    laneOfThisThread_ = this;
    return LaneClaim(this);
}

// The release hands the producer's side of the lane to whoever claims it next.
MainThreadQueue::LaneClaim::~LaneClaim() {
    if (queue_ == nullptr) return;
    laneOfThisThread_ = nullptr;
    queue_->laneClaimed_.store(false, std::memory_order_release);
}

void MainThreadQueue::lanePosted() const {
    producerFence(processBarrier_); // against a waiter that has counted itself in and looks next
    if (waiters_.load(std::memory_order_relaxed) > 0) wakeWaiters();
}

void MainThreadQueue::postUnderLock(Task&& closure) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(closure));
        anyPending_.store(true, std::memory_order_relaxed);
        wake = waiters_.load(std::memory_order_relaxed) > 0;
    }
    if (wake) posted_.notify_all();
}

// Under the lock, so that a waiter between its look and its sleep cannot miss the call.
void MainThreadQueue::wakeWaiters() const {
    std::lock_guard lock(mutex_);
    posted_.notify_all();
}

std::size_t MainThreadQueue::runPending() {
    const TaskLane::Mark laneEnd = lane_.published(); // before the list: see the header
    if (anyPending_.load(std::memory_order_relaxed)) {
        std::lock_guard lock(mutex_);
        running_.swap(pending_);
        anyPending_.store(false, std::memory_order_relaxed);
    }
    for (auto& closure : running_) closure();
    const std::size_t ran = running_.size();
    running_.clear(); // keeps its capacity: a typical frame allocates nothing here
    return ran + lane_.runUntil(laneEnd);
}

bool MainThreadQueue::empty() const {
    if (!lane_.empty()) return false;
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

bool MainThreadQueue::waitForPending(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    waiters_.fetch_add(1, std::memory_order_relaxed);
    waiterFence(processBarrier_);
    const bool pending = posted_.wait_for(lock, limit, [this] { return !pending_.empty() || !lane_.empty(); });
    waiters_.fetch_sub(1, std::memory_order_relaxed);
    return pending;
}

void MainThreadQueue::clear() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
        anyPending_.store(false, std::memory_order_relaxed);
    }
    lane_.drop();
    // Destroyed outside the lock: a closure's captures may post again when they go.
}

} // namespace engine
