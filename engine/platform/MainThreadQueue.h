#pragma once
// MainThreadQueue: closures posted from any thread, run later on the main thread in posting order.
//
// The director owns one and drains it once a frame (after the per-frame updates, before physics).
// A closure posted while the queue is being drained waits for the next drain, so a closure that
// re-posts itself runs once a frame, never in a loop. Thread-safe; post() never blocks for long.
// A small closure is posted without an allocation of its own (see Task).
//
// Two ways in. Most threads post into a list under a lock. One thread at a time may claim the lane
// (the socket's receive thread, which posts for every server message): its posts then go through a
// TaskLane, with no lock. Order is kept per posting thread. Between threads, a drain runs the locked
// list before the lane, and it reads how far the lane goes before it takes the list: a closure posted
// to the list before the lane's thread was led to post (a request sent, then its answer) runs first.

#include "engine/platform/Mutex.h"
#include "engine/platform/Task.h"
#include "engine/platform/TaskLane.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <vector>

namespace engine {

// The queue of closures waiting for the main thread.
class MainThreadQueue {
public:
    // The calling thread's hold on the lane: its posts take the lane until the claim goes. Move-only;
    // an empty claim (another thread holds the lane) changes nothing, that thread posts under the lock.
    class LaneClaim {
    public:
        LaneClaim() = default;
        LaneClaim(LaneClaim&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
        LaneClaim& operator=(LaneClaim&&) = delete;
        ~LaneClaim();
        explicit operator bool() const { return queue_ != nullptr; }

    private:
        friend class MainThreadQueue;
        explicit LaneClaim(MainThreadQueue* queue) : queue_(queue) {}
        MainThreadQueue* queue_ = nullptr;
    };

    MainThreadQueue();

    // Makes the calling thread the lane's one producer while the claim is held; empty when another
    // thread holds it, or this thread already holds a lane.
    [[nodiscard]] LaneClaim claimLane();

    // A closure, or a task. On the lane's thread the closure is made into its task in the lane.
    template <typename F> void post(F&& closure) {
        if (laneOfThisThread_ != this) return postUnderLock(Task(std::forward<F>(closure)));
        lane_.push(std::forward<F>(closure));
        lanePosted();
    }
    // Main thread only. Runs what was posted before the call; returns how many ran.
    std::size_t runPending();
    // Main thread only.
    bool empty() const;
    // Main thread only. Drops what was posted and not yet run (the director's reset between tests).
    void clear();
    // Main thread only (the thread that drains). Blocks until something is pending or `limit` has
    // passed; true when something is pending. For tests and tools that drain the queue themselves
    // while a worker thread delivers to it.
    bool waitForPending(std::chrono::milliseconds limit) const;

private:
    void postUnderLock(Task&& closure);
    void lanePosted() const;
    void wakeWaiters() const;

    // The queue whose lane this thread holds, if any.
    static inline thread_local const MainThreadQueue* laneOfThisThread_ = nullptr;

    mutable Mutex mutex_; // guards pending_; a waiter sleeps on posted_ with it
    mutable std::condition_variable_any posted_;
    // Threads in waitForPending: a post wakes nobody when there are none. Changed under mutex_; read
    // by the lane's producer without it, after a fence (the waiter fences too, before it looks).
    mutable std::atomic<int> waiters_{0};
    std::vector<Task> pending_;
    std::atomic<bool> anyPending_{false}; // pending_ is not empty: set under mutex_, cleared by the drain
    std::vector<Task> running_;           // main thread only
    std::atomic<bool> laneClaimed_{false};
    const bool processBarrier_; // the kernel can fence every thread for a waiter (see the .cpp)
    TaskLane lane_;
};

} // namespace engine
