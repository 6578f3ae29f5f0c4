#include "server/store/StoreWriter.h"

#include "server/Log.h"
#include "server/ops/Metrics.h"

#include <chrono>

namespace server {

StoreWriter::StoreWriter(const std::filesystem::path& file, Post post)
    : store_(file), post_(std::move(post)), thread_([this] { run(); }) {}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(queueMutex);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
    logLine(LogLevel::Info, "store.writer_done",
            "store: " + std::to_string(committedChanges_) + " changes committed in " + std::to_string(commits()) +
                " transactions",
            {{"changes", committedChanges_}, {"transactions", commits()}});
}

void StoreWriter::submit(StoreWrite change, Done done) {
    {
        std::lock_guard lock(queueMutex);
        queue_.push_back({std::move(change), std::move(done)});
        metrics().storeQueueDepth.Set(static_cast<double>(queue_.size()));
    }
    queued_.notify_one();
}

// Writer thread: everything queued while the last group was committing makes the next group.
void StoreWriter::run() {
    while (true) {
        std::deque<Job> group;
        {
            std::unique_lock lock(queueMutex);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping, and all is written
            group.swap(queue_);
            metrics().storeQueueDepth.Set(0);
        }
        commitGroup(group);
    }
}

void StoreWriter::commitGroup(std::deque<Job>& group) {
    std::vector<const StoreWrite*> changes;
    for (const Job& job : group)
        if (!job.change.empty()) changes.push_back(&job.change);
    std::vector<bool> committed(group.size(), true);
    if (!changes.empty() && !commit(changes)) {
        const bool retry = changes.size() > 1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (!group[i].change.empty()) committed[i] = retry && commit({&group[i].change});
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        post_([done = std::move(group[i].done), ok = bool(committed[i])] {
            if (done) done(ok);
        });
}

bool StoreWriter::commit(const std::vector<const StoreWrite*>& changes) {
    try {
        const auto start = std::chrono::steady_clock::now();
        store_.write(changes);
        metrics().commit(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                         changes.size());
        commits_.fetch_add(1, std::memory_order_relaxed);
        committedChanges_ += changes.size();
        return true;
    } catch (const std::exception& error) {
        logLine(LogLevel::Error, "store.write_failed", std::string("store: a write failed: ") + error.what(),
                {{"error", error.what()}});
        return false;
    }
}

} // namespace server
