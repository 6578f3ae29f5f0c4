#pragma once
// ClusterListener: this server's ear on the other servers of one PostgreSQL database. On a connection
// of its own it LISTENs on the session channel (PostgresStore::kSessionsChannel) and hands the name
// key of every payload addressed to this server to `news`: another server wants that account's
// session row, or has just given up the row this server waits for. Every GameStore::kRenewal it also
// renews this server's session leases (on a second connection, through the Store), and the rows
// another server wants come to `news` too: the fallback when a notification is lost (a connection
// cut, a listener not yet listening). A broken listening connection is opened again at the next
// renewal; a failed renewal is logged, and the next one tries again.
//
// Threads: a thread of its own; `post` must bring `news` back to the game loop. The destructor wakes
// the thread and joins (a renewal in progress is interrupted).

#include "server/store/Store.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

struct pg_conn;

namespace server {

// The LISTEN connection and the lease renewals of one server.
class ClusterListener {
public:
    using Post = std::function<void(std::function<void()> job)>;
    using News = std::function<void(const std::string& nameKey)>;

    // Connects both connections (throws std::runtime_error naming the database when it cannot) and
    // starts listening before it returns.
    ClusterListener(const std::string& connection, std::string server, Post post, News news);
    ~ClusterListener();
    ClusterListener(const ClusterListener&) = delete;
    ClusterListener& operator=(const ClusterListener&) = delete;

private:
    void listen();
    void run();
    void takeNotifications();
    void renew();
    void tell(const std::string& nameKey);

    std::string connection_;
    std::string server_;
    Post post_;
    News news_;
    std::unique_ptr<Store> leases_;
    pg_conn* listening_ = nullptr; // the thread's once it runs
    int wake_[2] = {-1, -1};       // a pipe: a byte written to wake_[1] ends the thread
    bool renewalFailed_ = false;   // logged once until a renewal succeeds again
    std::thread thread_;           // last: it starts once everything above is ready
};

} // namespace server
