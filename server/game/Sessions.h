#pragma once
// Sessions: the connections the lobby knows, from their connection to their end, and their two
// time-outs — the login deadline (loginDeadline to log in) and the idle time-out (idleTimeout without
// a request that changes something, less what coin purchases excused, up to longestPurchase). Both
// wait in one deadline queue: a step touches only the sessions whose time may be up, and one whose
// player acted meanwhile is put back at the moment it could be up next.
//
// Game loop thread only. Times are the steady clock's.

#include "server/game/DeadlineQueue.h"
#include "server/game/Outbox.h"
#include "server/game/Player.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

// One connection the lobby knows.
struct Session {
    using Clock = std::chrono::steady_clock;
    Clock::time_point connectedAt;
    Clock::time_point lastAction; // the player's last request that changed something
    std::string lastActionBody;   // that request: the same again changes nothing
    Clock::duration excused{};    // suspended by coin purchases since lastAction
    std::optional<Clock::time_point> suspendedSince;
    PeerKind kind = PeerKind::Game;
    bool loggingIn = false;   // its login's reads are in flight
    Player* player = nullptr; // once logged in; the lobby's, which outlives the session
};

// The lobby's sessions and their time-outs.
class Sessions {
public:
    using Clock = Session::Clock;
    struct Expired {
        ConnectionId connection;
        bool idle; // else: never logged in
    };

    Sessions(Clock::duration loginDeadline, Clock::duration idleTimeout, Clock::duration longestPurchase)
        : loginDeadline_(loginDeadline), idleTimeout_(idleTimeout), longestPurchase_(longestPurchase) {}

    // A fresh session for the connection (one it had is forgotten); its login deadline starts.
    void open(ConnectionId connection, Clock::time_point now, PeerKind kind);
    Session* find(ConnectionId connection);
    // False when the connection had no session.
    bool erase(ConnectionId connection);
    // The session's player logged in: the idle time-out replaces the login deadline.
    void loggedIn(ConnectionId connection, Session& session, Player& player);
    // The session's player is forgotten; the session ends soon after.
    void loggedOut(Session& session);
    // A request from a logged-in player; `changes`: whether it can be something the player did.
    void noteRequest(Session& session, std::string_view body, bool changes, Clock::time_point now);
    // A coin purchase's screen opens (`on`) or closes.
    void suspendTimeout(Session& session, bool on, Clock::time_point now);
    // The sessions whose time is up by `now`, earliest first; they stay until erased.
    std::vector<Expired> takeExpired(Clock::time_point now);
    // The soonest a session's time could be up.
    std::optional<Clock::time_point> nextDue() { return due_.next(); }

    std::size_t size() const { return sessions_.size(); }
    std::size_t loggedInCount() const { return loggedIn_; }
    std::vector<ConnectionId> connections() const;

private:
    Clock::duration idleFor(const Session& session, Clock::time_point now) const;

    Clock::duration loginDeadline_;
    Clock::duration idleTimeout_;
    Clock::duration longestPurchase_;
    std::unordered_map<ConnectionId, Session> sessions_;
    std::size_t loggedIn_ = 0; // sessions with a player
    DeadlineQueue<ConnectionId> due_; // the soonest each session's time could be up
};

} // namespace server
