#pragma once
// PrivateCodes: the codes of the private rooms, and the wrong codes each connection has tried. A code
// is six characters of an alphabet without look-alikes (no 0/O, no 1/I/L), drawn from the system's
// random source; it leads to its room while the room waits for a second player, and lapses once the
// room has waited `lifetime` without one (the wait starts again whenever the room is down to one
// player) or when the room is closed. A connection that tries kMaxWrongTries wrong codes within
// kTryWindow is refused every try until the oldest of them is out of the window.
//
// Game loop thread only (the lobby's).

#include "server/game/DeadlineQueue.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

// The codes of the private rooms, and the tries made at them.
class PrivateCodes {
public:
    using Clock = std::chrono::steady_clock;
    using Connection = std::uint64_t;
    static constexpr std::size_t kLength = 6;
    static constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    static constexpr int kMaxWrongTries = 10;
    static constexpr std::chrono::minutes kTryWindow{1};

    explicit PrivateCodes(Clock::duration lifetime) : lifetime_(lifetime) {}

    // A fresh code for `room` (one it had before lapses), its wait starting `now`.
    std::string issue(int room, Clock::time_point now);
    // The room a code typed by a player leads to: letters in either case, spaces around ignored.
    std::optional<int> roomOf(std::string_view typed) const;
    std::optional<std::string> codeOf(int room) const;
    // A second player sat down: the code does not lapse while the room is full.
    void hold(int room);
    // The room is down to one player again: its wait starts over.
    void restart(int room, Clock::time_point now);
    void forget(int room);
    // The rooms whose codes lapsed by `now`, with those codes; they are forgotten.
    std::vector<std::pair<int, std::string>> expire(Clock::time_point now);
    // When the next code lapses, if one waits to.
    std::optional<Clock::time_point> nextLapse() { return lapses_.next(); }

    bool mayTry(Connection connection, Clock::time_point now);
    void wrongTry(Connection connection, Clock::time_point now);
    void forgetConnection(Connection connection) { wrongTries_.erase(connection); }

private:
    Clock::duration lifetime_;
    std::unordered_map<int, std::string> byRoom_; // codes by room
    DeadlineQueue<int> lapses_; // by room; none while the room is full
    std::map<std::string, int, std::less<>> byCode_;
    std::unordered_map<Connection, std::deque<Clock::time_point>> wrongTries_; // within the window, oldest first
};

} // namespace server
