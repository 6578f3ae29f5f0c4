#pragma once
// Matchmaker: the rooms where one player waits for a competitor, longest wait first, so that seating
// a player never scans the rooms. A room is in it only while its one player waits to be paired (not a
// private room, not a player about to follow its competitor out).
//
// Game loop thread only. Times are the steady clock's.

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>

namespace server {

// The rooms with one player waiting, by how long it has waited.
class Matchmaker {
public:
    using Clock = std::chrono::steady_clock;

    void waits(int room, Clock::time_point since) { waiting_.emplace(since, room); }
    void stopsWaiting(int room, Clock::time_point since) { waiting_.erase({since, room}); }
    // The room where someone has waited longest, other than `excluded`; it no longer waits.
    std::optional<int> takeLongestWaiting(int excluded);
    // How many have waited since `since` or longer, counting up to `limit`.
    std::size_t waitingSince(Clock::time_point since, std::size_t limit) const;

private:
    std::set<std::pair<Clock::time_point, int>> waiting_;
};

} // namespace server
