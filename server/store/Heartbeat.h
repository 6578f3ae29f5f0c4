#pragma once
// Heartbeat: a game server's row in the servers table (Store.h), kept on a thread of its own with a
// connection of its own, so that neither the game loop nor the store writer ever waits for it. The
// first beat is written by the constructor (a server is offered as soon as its ports line is out);
// then one every `period`, and one at once when beatNow() is called (a drain or a stop must stop
// discovery offering the server at once, not a period later). A beat that fails is logged once, and
// the beats go on; the first that succeeds again says so. The destructor stops the beats and removes
// the row: a server that ended cleanly is not offered even while its last beat is fresh.
//
// Threads: the constructor, beatNow() and the destructor from any thread; `load` runs on the
// heartbeat's thread and must be safe there (the game server's load() reads atomics).

#include "server/store/Store.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace server {

// What a game server reports of itself at each beat.
struct ServerLoad {
    int players = 0;
    bool draining = false;
};

// This game server's heartbeat in the database.
class Heartbeat {
public:
    // Its address and capacity, which do not change while it runs; the id is drawn here.
    struct Identity {
        std::string host;
        int port = 0;
        int capacity = 0;
    };

    // Opens its own connection to `database`. Throws as openStore() does, and when the first beat
    // cannot be written.
    Heartbeat(const StoreAddress& database, Identity identity, std::function<ServerLoad()> load,
              std::chrono::milliseconds period);
    ~Heartbeat();
    Heartbeat(const Heartbeat&) = delete;
    Heartbeat& operator=(const Heartbeat&) = delete;

    // Writes a beat now instead of at the end of the period (any thread).
    void beatNow();

private:
    void run();
    ServerBeat row() const;
    bool write(bool failedBefore);

    std::unique_ptr<Store> store_; // the heartbeat's own connection; the thread's while it runs
    std::string id_;
    Identity identity_;
    std::function<ServerLoad()> load_;
    std::chrono::milliseconds period_;
    std::mutex beatMutex; // guards wanted_ and stopping_
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: it starts once everything above is ready
};

} // namespace server
