#pragma once
// Player: one logged-in player as the lobby keeps it — its record, its session's token, its seat —
// and what a player does once its competitor has left. Plain data; the lobby's parts change it.
//
// Game loop thread only.

#include "server/game/Outbox.h"
#include "server/store/Records.h"

#include <chrono>
#include <optional>
#include <string>

namespace server {

struct Room;

// What a player does once its competitor has left the room.
enum class WhenAlone { Waits, Leaves };

// Who is at the other end of a connection: a player's game, or one of this server's own bots, which
// leave a room once left alone and play on this server only (they claim no session row).
enum class PeerKind { Game, Bot };

// A seated player's status as the room's seat event (100) tells it.
enum class SeatStatus { None = 0, Shopping = 1, Ready = 2, Playing = 3 };

// One logged-in player, online or away with its seat held.
struct Player {
    ConnectionId connection = 0;
    PlayerRecord record;
    std::string token; // the session's, to end it at a logout; never logged
    int room = 0;              // its number; 0 while standing
    Room* seatedIn = nullptr;  // that room, while seated (the lobby's; it outlives the seat)
    int seat = 0;
    SeatStatus status = SeatStatus::Shopping;
    WhenAlone whenAlone = WhenAlone::Waits;
    std::string claim;         // its session row's claim id (empty: a bot, which claims none)
    bool handedOver = false;   // another server wants it: it is on its way out
    bool speaksResume = false; // its login carried "k": it may hear the events 700 to 703
    std::optional<std::chrono::steady_clock::time_point> awayUntil; // its seat is held without a connection until then
};

} // namespace server
