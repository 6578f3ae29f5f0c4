/*
 * Commits submitted changes in groups on a thread of its own. run() swaps out the whole queue,
 * commitGroup() tries it as one transaction and falls back to one for each change, and the
 * outcomes go back through `post_`. A name whose save failed stays in refused_, and later saves of
 * it fail too until a change lists it in `resumed`.
 */
#include "server/store/StoreWriter.h"

#include "server/Log.h"
#include "server/ops/Metrics.h"

#include <chrono>

namespace server {

StoreWriter::StoreWriter(const StoreAddress& database, Post post, std::function<void()> lost)
    : store_(openStore(database)), post_(std::move(post)), lost_(std::move(lost)), thread_([this] { run(); }) {}

StoreWriter::~StoreWriter() {
    {
        std::lock_guard lock(queueMutex);
        // The queue is left as it is: run() returns only once it is empty, so the join below waits
        // for the remaining commits.
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
    if (committedChanges_ > 0) // a server that could not start wrote nothing: its one line is the reason
        logLine(LogLevel::Info, "store.writer_done",
                "store: " + std::to_string(committedChanges_) + " changes committed in " +
                    std::to_string(commits()) + " transactions",
                {{"changes", committedChanges_}, {"transactions", commits()}});
}

void StoreWriter::submit(StoreWrite change, Done done) {
    {
        std::lock_guard lock(queueMutex);
        queue_.push_back({std::move(change), std::move(done)});
        // Set under the lock, so it cannot overwrite the zero run() sets with an older depth.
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
            // False means kFileCheck passed with nothing queued; the group is then empty and the
            // idle time goes to checking the file.
            const bool woken = queued_.wait_for(lock, kFileCheck, [this] { return stopping_ || !queue_.empty(); });
            if (woken && queue_.empty()) return; // stopping, and all is written
            group.swap(queue_);
            metrics().storeQueueDepth.Set(0);
        }
        if (group.empty()) {
            checkFile();
            continue;
        }
        commitGroup(group);
    }
}

// The group's changes that no refused name stops go in one transaction; when that fails, each is
// tried alone in order, and a save that fails refuses its names for the saves after it.
void StoreWriter::commitGroup(std::deque<Job>& group) {
    // A copy, because the shared transaction may fail: the second pass must then start from the
    // names refused before this group.
    std::set<std::string> refused = refused_;
    std::vector<const StoreWrite*> changes;
    // An empty change is never written and keeps this true, so its `done` hears success.
    std::vector<bool> committed(group.size(), true);
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (group[i].change.empty()) continue;
        if (refuses(group[i].change, refused)) {
            committed[i] = false;
            // Refuses the change's other names as well. If A is refused and a change saves A and
            // B, B's save is lost with it, and a later save of B must not go in alone.
            refuse(group[i].change, refused);
            continue;
        }
        changes.push_back(&group[i].change);
    }
    if (changes.empty() || commit(changes)) {
        refused_ = std::move(refused);
    } else {
        // A group of one has just been tried by itself and is not tried again; three changes that
        // fail together get one more transaction each.
        const bool retry = changes.size() > 1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            const StoreWrite& change = group[i].change;
            if (change.empty()) continue;
            // refuses() comes first because it also applies the change's `resumed` names, which
            // must happen even when nothing is retried.
            committed[i] = !refuses(change, refused_) && retry && commit({&change});
            if (!committed[i]) refuse(change, refused_);
        }
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        post_([done = std::move(group[i].done), ok = bool(committed[i])] {
            if (done) done(ok);
        });
}

// Applies the change's `resumed` names to `refused`; true when one of its records is still refused.
bool StoreWriter::refuses(const StoreWrite& change, std::set<std::string>& refused) {
    // Names are resumed before the records are looked at, so a change can resume a name and save
    // it at once.
    for (const std::string& key : change.resumed) refused.erase(key);
    for (const PlayerRecord& record : change.records)
        if (refused.count(nameKey(record.name)) > 0) return true;
    return false;
}

void StoreWriter::refuse(const StoreWrite& change, std::set<std::string>& refused) {
    for (const PlayerRecord& record : change.records) refused.insert(nameKey(record.name));
}

bool StoreWriter::commit(const std::vector<const StoreWrite*>& changes) {
    try {
        const auto start = std::chrono::steady_clock::now();
        store_->write(changes);
        metrics().commit(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                         changes.size());
        commits_.fetch_add(1, std::memory_order_relaxed);
        // A plain count suffices: the destructor reads it only after joining this thread.
        committedChanges_ += changes.size();
        return true;
    } catch (const StoreFileLost& error) {
        // Must come before the std::exception handler, which would catch it too and only log it.
        reportLost(error.what());
        return false;
    } catch (const std::exception& error) {
        logLine(LogLevel::Error, "store.write_failed", std::string("store: a write failed: ") + error.what(),
                {{"error", error.what()}});
        return false;
    }
}

void StoreWriter::checkFile() {
    try {
        store_->checkFile();
    } catch (const StoreFileLost& error) {
        reportLost(error.what());
    }
}

void StoreWriter::reportLost(const std::string& why) {
    // Every later write or idle check may throw again; the loss is logged and posted once.
    if (reportedLost_) return;
    reportedLost_ = true;
    logLine(LogLevel::Error, "store.lost", "store: " + why + "; nothing more can be written");
    if (lost_) post_(lost_);
}

} // namespace server
