/*
 * Pairs sorted by time, then by room number, let both methods work from the front of the set.
 */
#include "server/game/Matchmaker.h"

namespace server {

std::optional<int> Matchmaker::takeLongestWaiting(int excluded) {
    auto longest = waiting_.begin();
    // A single step is enough as long as a room waits under one time only.
    if (longest != waiting_.end() && longest->second == excluded) ++longest;
    if (longest == waiting_.end()) return std::nullopt;
    const int room = longest->second;
    waiting_.erase(longest);
    return room;
}

std::size_t Matchmaker::waitingSince(Clock::time_point since, std::size_t limit) const {
    std::size_t count = 0;
    for (auto waiting = waiting_.begin(); waiting != waiting_.end() && waiting->first <= since && count < limit; ++waiting)
        ++count;
    return count;
}

} // namespace server
