/*
 * Writes one server's row to the store at the start, once a period and on request. The constructor
 * writes the first beat itself, run() writes the later ones through write(), and the destructor
 * joins the thread before it touches store_ again. That order lets two threads use store_ in turn
 * without a lock here; beatMutex covers only the two flags.
 */
#include "server/store/Heartbeat.h"

#include "server/Log.h"

namespace server {

namespace {
constexpr std::size_t kIdLength = 16; // hex digits: 64 random bits, no two processes alike
}

Heartbeat::Heartbeat(const StoreAddress& database, Identity identity, std::function<ServerLoad()> load,
                     std::chrono::milliseconds period)
    : store_(openStore(database)), id_(randomToken().substr(0, kIdLength)), identity_(std::move(identity)),
      load_(std::move(load)), period_(period) {
    // Done before the thread exists, so a failure reaches the caller with no running thread left
    // to join.
    store_->beat(row());
    thread_ = std::thread([this] { run(); });
}

Heartbeat::~Heartbeat() {
    {
        std::lock_guard lock(beatMutex);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    try {
        store_->removeServer(id_);
    } catch (const std::exception& error) {
        // Its beat goes stale instead: discovery stops offering it a little later.
        logLine(LogLevel::Error, "store.server_row_kept", std::string("store: this server's row stays: ") + error.what());
    }
}

void Heartbeat::beatNow() {
    {
        std::lock_guard lock(beatMutex);
        wanted_ = true;
    }
    wake_.notify_one();
}

ServerBeat Heartbeat::row() const {
    const ServerLoad load = load_();
    return {id_, identity_.host, identity_.port, load.players, identity_.capacity, load.draining};
}

void Heartbeat::run() {
    bool failing = false;
    std::unique_lock lock(beatMutex);
    while (true) {
        wake_.wait_for(lock, period_, [this] { return wanted_ || stopping_; });
        if (stopping_) return;
        // Cleared before the write: a beatNow() that comes during the write sets it again, and the
        // next wait returns at once.
        wanted_ = false;
        lock.unlock();
        failing = !write(failing);
        lock.lock();
    }
}

// True when the beat is written.
bool Heartbeat::write(bool failedBefore) {
    try {
        store_->beat(row());
    } catch (const std::exception& error) {
        if (!failedBefore)
            logLine(LogLevel::Error, "store.heartbeat_failed",
                    std::string("store: this server's heartbeat cannot be written: ") + error.what());
        return false;
    }
    if (failedBefore) logLine(LogLevel::Info, "store.heartbeat_back", "store: this server's heartbeat is written again");
    return true;
}

} // namespace server
