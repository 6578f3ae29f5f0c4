#pragma once
// StoreReader: the game loop's reads of the database (a login's token, claim and record), made on a
// thread of its own with its own connection so that the loop never waits for the database. Reads run
// one at a time in the order asked; each one's result is handed to `post`, which must bring it back to
// the asking thread (the game server posts it onto its loop). A read that throws is logged and its
// completion hears nothing (an empty optional).
//
// Threads: read() from one thread (the game loop); the reader thread owns its connection. The
// destructor interrupts the read in progress (one waiting for another server's lock), drops those
// still queued, and joins: completions not yet run are dropped with their closures.

#include "server/store/Store.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace server {

// One thread reading for the game loop.
class StoreReader {
public:
    using Post = std::function<void(std::function<void()> completion)>;

    // Opens its own connection (its claims write the session rows). Throws as openStore() does.
    StoreReader(const StoreAddress& database, Post post);
    ~StoreReader();
    StoreReader(const StoreReader&) = delete;
    StoreReader& operator=(const StoreReader&) = delete;

    // Runs `job` on the reader's connection; `done` is posted with its result, or with nothing when it threw.
    template <typename Result>
    void read(std::function<Result(Store&)> job, std::function<void(std::optional<Result>)> done) {
        queue([job = std::move(job), done = std::move(done)](Store& store) -> std::function<void()> {
            std::optional<Result> result;
            if (runLogged([&] { result.emplace(job(store)); }))
                return [done, result = std::move(result)] { done(result); };
            return [done] { done(std::nullopt); };
        });
    }

    // Runs `step` on the reader's thread once the reads asked before it have run and posted their
    // completions; the completion it returns, if any, is posted.
    void afterQueued(std::function<std::function<void()>()> step);

private:
    using Job = std::function<std::function<void()>(Store&)>;
    void queue(Job job);
    // Runs `body`; false (the failure logged) when it throws.
    static bool runLogged(const std::function<void()>& body);
    void run();

    std::unique_ptr<Store> store_; // the reader thread's connection
    Post post_;
    static constexpr std::chrono::milliseconds kInterruptAgain{20};

    std::mutex queueMutex; // guards queue_, stopping_ and ended_
    std::condition_variable queued_;
    std::condition_variable endedCv_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    bool ended_ = false; // the thread takes no more jobs
    std::thread thread_; // last: it starts once everything above is ready
};

} // namespace server
