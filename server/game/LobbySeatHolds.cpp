// The lobby's held seats (the table in Lobby.h): a player whose connection ended by itself keeps its
// seat for seatHold, in a deadline queue by player; the resume login that takes it back is in
// Lobby.cpp with the other logins. Game loop thread only.
#include "server/game/Lobby.h"

#include "server/Log.h"

namespace server {

// The connection of a player that speaks resume ended by itself: its seat waits for it. False when the
// end is a leave after all.
bool Lobby::holdSeat(ConnectionId connection, Clock::time_point now) {
    if (config_.seatHold.count() <= 0) return false;
    Player* found = playerOf(connection);
    if (!found) return false;
    Player& player = *found;
    // Saving: the end waits with the room's held frames and comes back here once the room is Open.
    if (!player.speaksResume || player.awayUntil || player.room == 0 || roomOf(player).state == RoomState::Saving)
        return false;
    player.awayUntil = now + config_.seatHold;
    heldSeatsDue_.schedule(connection, *player.awayUntil);
    sessions_.erase(connection);
    Room& room = roomOf(player);
    if (player.status == SeatStatus::Ready) player.status = SeatStatus::None;
    if (room.state == RoomState::Countdown) {
        fire(room, RoomEvent::ReadyLost, now);
        sendSeats(room);
    }
    logLine(LogLevel::Info, "game.seat_held", "game: " + player.record.name + "'s connection ended; the seat is held",
            {{"name", player.record.name}});
    tellCompetitor(player, EventCode::CompetitorAway);
    return true;
}

void Lobby::tellCompetitor(const Player& player, EventCode code) {
    const Player* other = playerAt(roomOf(player), 1 - player.seat);
    if (other && other->speaksResume && !other->awayUntil) send(*other, eventFrame(code, {player.record.name}));
}

// A seat held past seatHold is given up as a leave. A Saving room's away players wait for its end
// (rearmHeldSeats).
void Lobby::endHeldSeats(Clock::time_point now) {
    for (ConnectionId connection : heldSeatsDue_.takeDue(now)) {
        const Player* player = playerOf(connection);
        if (!player || !player->awayUntil) continue;
        if (player->room == 0 || roomOf(*player).state != RoomState::Saving) leaveOnline(connection, now);
    }
}

// The room's end is out: its away players' holds count again (one already past ends at the next step).
void Lobby::rearmHeldSeats(const std::vector<ConnectionId>& seated) {
    for (ConnectionId connection : seated)
        if (const Player* player = playerOf(connection); player && player->awayUntil)
            heldSeatsDue_.schedule(connection, *player->awayUntil);
}

} // namespace server
