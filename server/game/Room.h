#pragma once
// Room: one two-seat room — who sits where, its state in the room machine (see Lobby.h's table), its
// match, and while it saves a match's end the frames and leavings of its players that wait for that
// end. The match's events go to the seated players' connections through the outbox.
//
// Game loop thread only.

#include "server/game/Match.h"
#include "server/game/Outbox.h"
#include "server/ops/Metrics.h"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

enum class RoomState { Open, Countdown, Playing, Saving };
inline constexpr std::size_t kRoomStates = 4;

// What moves a room from one state to another (the rows of the lobby's room table).
enum class RoomEvent {
    BothReady,        // both seated players are ready
    CountdownEnds,    // the countdown's deadline, two players seated
    ReadyLost,        // a player goes shopping or away; or the countdown ends short of two players
    SeatLeft,         // a player stands up (a countdown stops)
    MatchOver,        // time up, surrender, a player leaves, the operator, the server stops
    RecordsCommitted, // the match's records are committed (or failed to be)
};

// What a player of a Saving room did meanwhile: a frame, or the end of the connection.
enum class HeldKind { Frame, Closed, Dropped };
struct Held {
    ConnectionId connection = 0;
    HeldKind kind = HeldKind::Frame;
    std::string body;
};

// A match's end while its records are saved.
struct MatchEnding {
    MatchOutcome outcome;
    MatchEnd how = MatchEnd::Clock;
    bool committed = false; // known once the store has answered
};

// One two-seat room.
struct Room final : MatchSink {
    using Clock = std::chrono::steady_clock;
    Room(Outbox& roomOutbox, int roomNumber) : outbox(roomOutbox), number(roomNumber) {}

    void toSeat(int seat, const std::string& frame) override {
        if (const auto& connection = seats[static_cast<std::size_t>(seat)]) outbox.send(*connection, frame);
    }
    int occupants() const { return int(seats[0].has_value()) + int(seats[1].has_value()); }

    Outbox& outbox;
    int number;
    std::array<std::optional<ConnectionId>, 2> seats;
    RoomState state = RoomState::Open;
    Clock::time_point countdownEnds{};
    Clock::time_point aloneSince{}; // while one player sits here
    bool isPrivate = false;         // never offered to matchmaking
    std::unique_ptr<Match> match;   // Playing, and Saving until the end is announced
    std::optional<MatchEnding> ending; // Saving
    std::vector<Held> held;         // while Saving, in arrival order
    std::unordered_map<ConnectionId, std::size_t> heldBytes; // what each connection's held events take
};

} // namespace server
