/*
 * Runs queued jobs one at a time on a thread that blocks on the database in the caller's place. A
 * job gets the store and returns a completion, which run() hands to `post_`. The mutex guards the
 * queue and the two flags by which the destructor and the thread agree on the end.
 */
#include "server/store/StoreReader.h"

#include "server/Log.h"

namespace server {

StoreReader::StoreReader(const StoreAddress& database, Post post)
    : store_(openStore(database)), post_(std::move(post)), thread_([this] { run(); }) {}

StoreReader::~StoreReader() {
    {
        std::lock_guard lock(queueMutex);
        stopping_ = true;
        queue_.clear();
    }
    queued_.notify_one();
    // A read may start just after an interrupt: it is interrupted again until the thread has ended.
    {
        std::unique_lock lock(queueMutex);
        while (!ended_) {
            // Called with queueMutex held; the wait below releases it, which lets run() take it
            // and set ended_.
            store_->interrupt();
            endedCv_.wait_for(lock, kInterruptAgain);
        }
    }
    thread_.join();
}

void StoreReader::queue(Job job) {
    {
        std::lock_guard lock(queueMutex);
        queue_.push_back(std::move(job));
    }
    queued_.notify_one();
}

void StoreReader::afterQueued(std::function<std::function<void()>()> step) {
    // The step is not wrapped in runLogged() as reads are, so it must not throw: an exception
    // leaving the thread ends the process.
    queue([step = std::move(step)](Store&) { return step(); });
}

bool StoreReader::runLogged(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        logLine(LogLevel::Error, "store.read_failed", std::string("store: a read failed: ") + error.what(),
                {{"error", error.what()}});
        return false;
    }
}

// Reader thread.
void StoreReader::run() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(queueMutex);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                ended_ = true;
                endedCv_.notify_one();
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so queue() never waits for a read in progress.
        if (std::function<void()> completion = job(*store_)) post_(std::move(completion));
    }
}

} // namespace server
