// The lobby's private rooms: asked for with 160, joined by their code (161), never offered to
// matchmaking. Their codes, lapses and the limits on wrong tries are PrivateCodes'. Game loop thread
// only.
#include "server/game/Lobby.h"

#include "server/Log.h"

namespace server {

// A player alone in a private room keeps it (a new code when the old one lapsed); anyone else stands
// up and sits alone in a new one.
void Lobby::createPrivateRoom(Player& player, Clock::time_point now) {
    Room& current = roomOf(player);
    if (current.isPrivate && current.occupants() == 1) {
        const auto code = privateCodes_.codeOf(current.number);
        return sendPrivateCode(player, code ? *code : privateCodes_.issue(current.number, now));
    }
    Room& room = newRoom(now);
    room.isPrivate = true;
    move(player, &room, now);
    logLine(LogLevel::Info, "game.room_private", "game: room " + std::to_string(room.number) + " is private",
            {{"room", room.number}});
    sendPrivateCode(player, privateCodes_.issue(room.number, now));
}

// Every try is answered: the room's seats and its code, or why not. Only a code that leads nowhere
// counts as a wrong try.
void Lobby::joinPrivateRoom(Player& player, const JoinPrivateRoomRequest& request, Clock::time_point now) {
    if (matchOf(player)) return;
    if (!privateCodes_.mayTry(player.connection, now)) return refusePrivateRoom(player, PrivateRoomRefusal::TooManyTries);
    const auto number = privateCodes_.roomOf(request.code);
    if (!number) {
        privateCodes_.wrongTry(player.connection, now);
        return refusePrivateRoom(player, PrivateRoomRefusal::NoSuchCode);
    }
    Room& room = *rooms_.at(*number);
    const std::string code = *privateCodes_.codeOf(*number);
    if (room.number == player.room) return sendPrivateCode(player, code);
    if (room.occupants() == 2 || room.state != RoomState::Open) return refusePrivateRoom(player, PrivateRoomRefusal::RoomFull);
    privateCodes_.hold(room.number);
    move(player, &room, now);
    sendPrivateCode(player, code);
}

void Lobby::refusePrivateRoom(const Player& player, PrivateRoomRefusal why) {
    send(player, eventFrame(EventCode::PrivateRoomRefused, {static_cast<int>(why)}));
}

void Lobby::sendPrivateCode(const Player& player, const std::string& code) {
    send(player, eventFrame(EventCode::PrivateRoomCode, {code}));
}

// The player waiting in a room whose code lapsed is told; the room stays private.
void Lobby::expirePrivateCodes(Clock::time_point now) {
    for (const auto& [number, code] : privateCodes_.expire(now)) {
        const Room* room = findRoom(number);
        if (!room) continue;
        if (Player* waiting = playerAt(*room, 0)) send(*waiting, eventFrame(EventCode::PrivateCodeExpired, {code}));
    }
}

} // namespace server
