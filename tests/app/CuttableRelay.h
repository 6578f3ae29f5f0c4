#pragma once
// CuttableRelay: a loopback TCP relay in front of a game server's port, for a test that cuts one
// client's connection mid-way as a lost network would. Every connection made to port() is relayed to
// the target; the first one is cut (both of its sockets shut down) right after the relay has passed on
// a server frame whose body starts with the bytes `cutAfter`. Later connections are relayed whole.
//
// Threads: one accepts, one relays each connection; cut() and connections() may be read from any.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apptest {

// The relay; stops and joins its threads when destroyed.
class CuttableRelay {
public:
    CuttableRelay(int targetPort, std::string cutAfter);
    ~CuttableRelay();
    CuttableRelay(const CuttableRelay&) = delete;
    CuttableRelay& operator=(const CuttableRelay&) = delete;

    int port() const { return port_; }
    bool cut() const { return cut_; }
    int connections() const { return connections_; }

private:
    void accept();
    void relay(int client, bool cutThisOne);
    bool passServerBytes(int from, int to, std::string& frames, bool cutThisOne);

    int target_;
    std::string cutAfter_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_; // guards relays_
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

} // namespace apptest
