#include "server/game/Sessions.h"

#include <algorithm>

namespace server {

namespace {
// A time-out is up once strictly more than its length has passed.
constexpr Session::Clock::duration kJustAfter{1};
} // namespace

void Sessions::open(ConnectionId connection, Clock::time_point now, PeerKind kind) {
    Session& session = sessions_[connection];
    session = Session{};
    session.connectedAt = session.lastAction = now;
    session.kind = kind;
    due_.schedule(connection, now + loginDeadline_ + kJustAfter);
}

Session* Sessions::find(ConnectionId connection) {
    const auto found = sessions_.find(connection);
    return found == sessions_.end() ? nullptr : &found->second;
}

bool Sessions::erase(ConnectionId connection) {
    due_.cancel(connection);
    const auto found = sessions_.find(connection);
    if (found == sessions_.end()) return false;
    loggedOut(found->second);
    sessions_.erase(found);
    return true;
}

void Sessions::loggedIn(ConnectionId connection, Session& session, Player& player) {
    if (!session.player) ++loggedIn_;
    session.player = &player;
    due_.schedule(connection, session.lastAction + idleTimeout_ + kJustAfter);
}

void Sessions::loggedOut(Session& session) {
    if (session.player) --loggedIn_;
    session.player = nullptr;
}

// The idle time-out's deadline is not moved here: it only ever comes later, and is found so when due.
void Sessions::noteRequest(Session& session, std::string_view body, bool changes, Clock::time_point now) {
    if (!changes || body == session.lastActionBody) return;
    session.lastAction = now;
    session.lastActionBody = body;
    session.excused = {};
    if (session.suspendedSince) session.suspendedSince = now;
}

// A coin purchase's time does not count as idle: the store's screen is up. All suspensions since the
// player's last action together excuse at most the longest purchase, however often they are asked for.
void Sessions::suspendTimeout(Session& session, bool on, Clock::time_point now) {
    if (on && !session.suspendedSince) session.suspendedSince = now;
    if (!on && session.suspendedSince) {
        session.excused += now - *session.suspendedSince;
        session.suspendedSince.reset();
    }
}

Sessions::Clock::duration Sessions::idleFor(const Session& session, Clock::time_point now) const {
    Clock::duration excused = session.excused;
    if (session.suspendedSince) excused += now - *session.suspendedSince;
    return now - session.lastAction - std::min<Clock::duration>(excused, longestPurchase_);
}

// Idle time grows at most as fast as the clock, so a session not idle enough yet cannot be before
// `now` plus what it lacks.
std::vector<Sessions::Expired> Sessions::takeExpired(Clock::time_point now) {
    std::vector<Expired> expired;
    for (ConnectionId connection : due_.takeDue(now)) {
        const Session& session = sessions_.at(connection);
        if (!session.player) {
            expired.push_back({connection, false});
            continue;
        }
        const Clock::duration idle = idleFor(session, now);
        if (idle > idleTimeout_) {
            expired.push_back({connection, true});
        } else {
            due_.schedule(connection, now + (idleTimeout_ - idle) + kJustAfter);
        }
    }
    return expired;
}

std::vector<ConnectionId> Sessions::connections() const {
    std::vector<ConnectionId> connections;
    connections.reserve(sessions_.size());
    for (const auto& [connection, session] : sessions_) connections.push_back(connection);
    std::sort(connections.begin(), connections.end());
    return connections;
}

} // namespace server
