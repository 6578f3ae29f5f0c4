#pragma once
// TaskLane: an unbounded queue of tasks from one producer thread to one consumer thread that takes no
// lock and makes no atomic read-modify-write on a task's way (on x86 a push and a take are plain
// moves): how the socket's receive thread hands the main thread its closures, one or more for every
// server message.
//
// Tasks sit in blocks of kBlockTasks slots, linked in pushing order; a task lives in its slot from its
// push to its run. The only shared value on the way is the count of tasks published: the producer
// raises it once a task is in place (release), the consumer reads it (acquire) and takes the tasks
// below it. A block the consumer has emptied goes back to the producer as its spare, so a steady
// stream allocates nothing.
//
// Threads: push() on one producer thread at a time (a handover between producers must be ordered, as
// a lock taken by both orders it); everything else on the one consumer thread.

#include "engine/platform/Task.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace engine {

// A single-producer, single-consumer queue of tasks.
class TaskLane {
public:
    // A point in the lane's stream: the number of tasks published before it.
    using Mark = std::uint64_t;

    TaskLane();
    ~TaskLane(); // what was never run is destroyed with the lane
    TaskLane(const TaskLane&) = delete;
    TaskLane& operator=(const TaskLane&) = delete;

    // Producer. A closure (or a task) is made into its task in the lane's slot: the consumer reads
    // what the producer wrote there, with no copy on the way.
    template <typename F> void push(F&& closure) {
        if (tailUsed_ == kBlockTasks) startBlock();
        ::new (tail_->slots[tailUsed_++].bytes) Task(std::forward<F>(closure));
        published_.store(published_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Consumer. The tasks published so far end at the mark returned.
    Mark published() const { return published_.load(std::memory_order_acquire); }
    bool empty() const { return taken_ == published(); }
    // Runs the tasks before `end` (a mark published() returned) in order, each destroyed once it has
    // run; tasks pushed meanwhile wait for a later call. Returns how many ran.
    std::size_t runUntil(Mark end);
    // Destroys the tasks published so far without running them.
    void drop();

private:
    static constexpr std::size_t kBlockTasks = 64; // 4 KiB of tasks a block
    struct Slot {
        alignas(Task) unsigned char bytes[sizeof(Task)];
    };
    struct Block {
        Slot slots[kBlockTasks];
        Block* next = nullptr; // written by the producer before the first of its tasks is published
    };

    void startBlock();
    Task& nextToTake();

    // The producer's; handed over with the producer's role.
    Block* tail_;
    std::size_t tailUsed_ = 0;

    alignas(64) std::atomic<Mark> published_{0};
    std::atomic<Block*> spare_{nullptr}; // emptied by the consumer, for the producer's next block

    // The consumer's.
    alignas(64) Block* head_;
    std::size_t headTaken_ = 0;
    Mark taken_ = 0;
};

} // namespace engine
