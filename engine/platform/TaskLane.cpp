/*
 * The consumer walks head_ through the blocks the producer links at tail_, and hands emptied ones
 * back through spare_. nextToTake() does not check for an empty lane: its callers compare taken_
 * with a mark first.
 */
#include "engine/platform/TaskLane.h"

#include <utility>

namespace engine {

// tail_ is declared before head_, so it is already set when head_ copies it.
TaskLane::TaskLane() : tail_(new Block), head_(tail_) {}

TaskLane::~TaskLane() {
    drop();
    for (Block* block = head_; block != nullptr;) delete std::exchange(block, block->next);
    delete spare_.load(std::memory_order_acquire);
}

void TaskLane::startBlock() {
    Block* fresh = spare_.exchange(nullptr, std::memory_order_acquire);
    if (fresh == nullptr) fresh = new Block;
    tail_->next = fresh;
    tail_ = fresh;
    tailUsed_ = 0;
}

// The next published task; a block emptied on the way becomes the producer's spare.
Task& TaskLane::nextToTake() {
    // Another task is known to be published beyond these 64, so head_->next is already linked.
    if (headTaken_ == kBlockTasks) {
        Block* emptied = std::exchange(head_, head_->next);
        headTaken_ = 0;
        emptied->next = nullptr;
        delete spare_.exchange(emptied, std::memory_order_acq_rel); // one spare is enough
    }
    ++taken_;
    return *std::launder(reinterpret_cast<Task*>(head_->slots[headTaken_++].bytes));
}

std::size_t TaskLane::runUntil(Mark end) {
    std::size_t ran = 0;
    for (; taken_ < end; ++ran) {
        Task& task = nextToTake();
        task();
        task.~Task();
    }
    return ran;
}

void TaskLane::drop() {
    const Mark end = published();
    while (taken_ < end) nextToTake().~Task();
}

} // namespace engine
