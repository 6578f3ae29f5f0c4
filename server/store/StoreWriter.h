#pragma once
// StoreWriter: the game loop's changes to the database, written on one thread of its own so that the
// loop never waits for the disk. Changes queue in order; the thread takes every change waiting into
// one transaction (one fsync for the lot, synchronous=FULL as always) and then hands each change's
// completion to `post`, in queue order, saying whether it is committed. A group that fails is rolled
// back and its changes tried again one transaction each, so a bad change fails alone; a failure is
// logged, and so are the counts of changes and transactions when the writer goes (when it wrote any).
//
// A failed save refuses its records' names: a later save of any of them fails untried (it was made
// from the record that failed) until a change names it in `resumed` (the loop has rolled it back).
//
// The database file lost (deleted or replaced: SqliteStore.h) is noticed by the first write after it, or
// within kFileCheck while nothing is written: it is logged once and `lost` is posted; every write
// after it fails.
//
// Threads: submit() from one thread (the game loop); the writer thread owns its connection and runs
// `post`, which must hand the completion over to the submitting thread (the game server posts it onto
// its loop). The destructor commits everything queued, then joins: completions the loop no longer runs
// are dropped with their closures.

#include "server/store/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace server {

// One thread committing queued changes in groups.
class StoreWriter {
public:
    using Done = std::function<void(bool committed)>;
    using Post = std::function<void(std::function<void()> completion)>;

    static constexpr std::chrono::seconds kFileCheck{1}; // the file's identity, checked this often when idle

    // Opens its own connection to the database (creating it and its tables). Throws as openStore()
    // does. `lost` (may be empty) is posted once when the file is found lost.
    StoreWriter(const StoreAddress& database, Post post, std::function<void()> lost = {});
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Queues `change`; `done` is posted once it is committed or has failed. An empty change writes
    // nothing: its completion comes after every earlier one.
    void submit(StoreWrite change, Done done);

    // Transactions committed so far (any thread).
    std::uint64_t commits() const { return commits_.load(std::memory_order_relaxed); }

private:
    struct Job {
        StoreWrite change;
        Done done;
    };
    void run();
    void commitGroup(std::deque<Job>& group);
    bool commit(const std::vector<const StoreWrite*>& changes);
    static bool refuses(const StoreWrite& change, std::set<std::string>& refused);
    static void refuse(const StoreWrite& change, std::set<std::string>& refused);
    void checkFile();
    void reportLost(const std::string& why);

    std::unique_ptr<Store> store_; // the writer thread's connection
    Post post_;
    std::function<void()> lost_;
    bool reportedLost_ = false;       // writer thread only
    std::set<std::string> refused_;   // writer thread only: name keys of failed saves not yet resumed
    std::mutex queueMutex; // guards queue_ and stopping_
    std::condition_variable queued_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> commits_{0};
    std::uint64_t committedChanges_ = 0; // writer thread only
    std::thread thread_; // last: it starts once everything above is ready
};

} // namespace server
