/*
 * Runs one background thread that turns database notifications and lease renewals into calls of a
 * single callback. The constructor makes the first LISTEN itself, so that a failure there can be
 * thrown, and starts the thread last. The loop then sleeps in poll on the wake pipe and the
 * database socket, with the next renewal as its timeout. Name keys from both sources pass through
 * tell, which posts them to the owner.
 */
#include "server/cluster/ClusterListener.h"

#include "server/Log.h"
#include "server/store/GameStore.h"
#include "server/store/PostgresStore.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace server {

ClusterListener::ClusterListener(const std::string& connection, std::string server, Post post, News news)
    : connection_(connection), server_(std::move(server)), post_(std::move(post)), news_(std::move(news)),
      leases_(openStore(StoreAddress::postgres(connection), StoreAccess::ReadWrite)) {
    listen();
    if (!listening_) throw std::runtime_error("cluster: cannot listen on " + describePostgres(connection_));
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        // The destructor does not run when a constructor throws, so the connection is closed by
        // hand here.
        PQfinish(listening_);
        throw std::runtime_error("cluster: cannot make a pipe");
    }
    thread_ = std::thread([this] { run(); });
}

ClusterListener::~ClusterListener() {
    const char stop = 0;
    // The byte is never read out of the pipe, so poll still reports it if the thread was busy
    // renewing when it was written.
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    leases_->interrupt();
    thread_.join();
    // Only after the join: until it ends, the thread uses this connection and may replace it.
    PQfinish(listening_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// (Re)opens the listening connection; the channel's name is ours, never anything from outside.
void ClusterListener::listen() {
    if (listening_) PQfinish(listening_);
    listening_ = PQconnectdb(connection_.c_str());
    PGresult* result = PQexec(listening_, (std::string("LISTEN ") + PostgresStore::kSessionsChannel).c_str());
    const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (listening) return;
    PQfinish(listening_);
    listening_ = nullptr; // tried again at the next renewal
}

// Listener thread: waits for a notification or the next renewal, whichever comes first.
void ClusterListener::run() {
    auto nextRenewal = std::chrono::steady_clock::now();
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextRenewal) {
            renew();
            if (!listening_ || PQstatus(listening_) != CONNECTION_OK) listen();
            nextRenewal = now + GameStore::kRenewal;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextRenewal - now);
        // Without a connection the descriptor is -1 and count is 1: only the pipe is watched, and
        // the timeout leads to the renewal that reconnects.
        pollfd waits[2] = {{wake_[0], POLLIN, 0}, {listening_ ? PQsocket(listening_) : -1, POLLIN, 0}};
        const nfds_t count = waits[1].fd >= 0 ? 2 : 1;
        if (::poll(waits, count, static_cast<int>(std::max<std::int64_t>(wait.count(), 0))) < 0) continue;
        if (waits[0].revents != 0) return;
        if (count == 2 && waits[1].revents != 0) takeNotifications();
    }
}

void ClusterListener::takeNotifications() {
    if (PQconsumeInput(listening_) == 0) return; // broken: opened again at the next renewal
    while (PGnotify* notification = PQnotifies(listening_)) {
        const std::string payload = notification->extra;
        PQfreemem(notification);
        // The first space ends the server's name, so the key may hold spaces: for server "s1", "s1
        // bob" yields "bob", while "s12 bob" is passed over.
        const auto space = payload.find(' ');
        if (space != std::string::npos && payload.compare(0, space, server_) == 0)
            tell(payload.substr(space + 1));
    }
}

void ClusterListener::renew() {
    try {
        const auto wanted = leases_->renewSessions(server_, Store::Clock::now() + GameStore::kLease);
        if (renewalFailed_)
            logLine(LogLevel::Info, "cluster.renewed", "cluster: session leases renewed again");
        renewalFailed_ = false;
        for (const std::string& key : wanted)
            tell(key);
    } catch (const std::exception& error) {
        if (!renewalFailed_)
            logLine(LogLevel::Error, "cluster.renewal_failed",
                    std::string("cluster: cannot renew the session leases: ") + error.what(),
                    {{"error", error.what()}});
        renewalFailed_ = true;
    }
}

// The job carries its own copies of the callback and the key, so it does not touch this object
// when it runs later.
void ClusterListener::tell(const std::string& nameKey) {
    post_([news = news_, nameKey] { news(nameKey); });
}

} // namespace server
