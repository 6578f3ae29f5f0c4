#pragma once
// AddressLimits: what one client address may take of the game port — connections open at once, and
// new connections a minute. A connection carries at most one login (a second one is refused), so the
// pace of new connections bounds an address's logins as well. Each address has an allowance of
// `loginsPerMinute` new connections that refills evenly over a minute; an address with nothing open
// and a full allowance is forgotten, so the table holds only addresses that are here or came lately.
//
// Game loop thread only.

#include <asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <map>

namespace server {

// The game port's limits on connections; the program fills them from its options.
struct ConnectionLimits {
    std::size_t total = 512;
    std::size_t perAddress = 16;     // open at once: two games on one machine and their reconnects fit
    std::size_t loginsPerMinute = 60; // new connections from one address
    std::size_t queuedBytes = 1 << 20; // unwritten to one client; past it the client is dropped (it does not read)
    // For a closed connection's last frames (an error, the time-out) to go out; then it ends anyway.
    std::chrono::milliseconds closeGrace{5000};
};

// The connections and new-connection allowance of each client address.
class AddressLimits {
public:
    using Clock = std::chrono::steady_clock;

    explicit AddressLimits(const ConnectionLimits& limits) : limits_(limits) {}

    // True when `address` may open one more connection now; the connection is counted then.
    bool admit(const asio::ip::address& address, Clock::time_point now);
    // One connection of `address` has ended.
    void release(const asio::ip::address& address, Clock::time_point now);
    // Forgets the addresses with nothing open whose allowance is full again.
    void forgetSettled(Clock::time_point now);
    std::size_t addressCount() const { return entries_.size(); }

private:
    struct Entry {
        std::size_t open = 0;
        double allowance = 0.0; // new connections it may open now
        Clock::time_point updated;
    };
    void refill(Entry& entry, Clock::time_point now) const;

    ConnectionLimits limits_;
    std::map<asio::ip::address, Entry> entries_;
};

} // namespace server
