// The lobby's rooms: seating and matchmaking, the room machine (its table below, as in Lobby.h), the
// countdown, the matches and their ends, and what a Saving room holds until its end is announced.
// Game loop thread only.
#include "server/game/Lobby.h"

#include "common/game/PracticeMaps.h"
#include "server/Log.h"

#include <algorithm>

namespace server {

namespace {
std::string seatText(int seat, const std::string& name, int status, int wins) {
    return std::to_string(seat) + ',' + name + ',' + std::to_string(status) + ',' + std::to_string(wins);
}

const char* eventName(RoomEvent event) {
    static constexpr std::array<const char*, 6> names{"both ready", "countdown ends", "ready lost",
                                                      "seat left", "match over",     "records committed"};
    return names[static_cast<std::size_t>(event)];
}
} // namespace

const Lobby::RoomMachine Lobby::kRoomMachine{
    {RoomState::Open, RoomEvent::BothReady, RoomState::Countdown, &Lobby::startCountdown},
    {RoomState::Open, RoomEvent::SeatLeft, RoomState::Open, nullptr},
    {RoomState::Countdown, RoomEvent::CountdownEnds, RoomState::Playing, &Lobby::startMatch},
    {RoomState::Countdown, RoomEvent::ReadyLost, RoomState::Open, &Lobby::stopCountdown},
    {RoomState::Countdown, RoomEvent::SeatLeft, RoomState::Open, &Lobby::stopCountdown},
    {RoomState::Playing, RoomEvent::MatchOver, RoomState::Saving, &Lobby::saveRecords},
    {RoomState::Saving, RoomEvent::RecordsCommitted, RoomState::Open, &Lobby::announceEnd},
};

// An event the table does not take in the room's state would be a fault of the lobby: it is logged
// and changes nothing.
bool Lobby::fire(Room& room, RoomEvent event, Clock::time_point now) {
    const auto* row = kRoomMachine.find(room.state, event);
    if (!row) {
        logLine(LogLevel::Error, "game.room_event_refused",
                "game: room " + std::to_string(room.number) + " refused \"" + eventName(event) + "\" while " +
                    std::to_string(static_cast<int>(room.state)),
                {{"room", room.number}, {"event", eventName(event)}, {"state", static_cast<int>(room.state)}});
        return false;
    }
    --roomsByState_[static_cast<std::size_t>(room.state)];
    ++roomsByState_[static_cast<std::size_t>(row->to)];
    return kRoomMachine.fire(room.state, event, *this, room, now);
}

// Sits the player down in the room where someone has waited alone longest (not `excludedRoom`),
// else in a new room.
void Lobby::seat(Player& player, int excludedRoom, Clock::time_point now) {
    Room* chosen = nullptr;
    if (const auto waiting = matchmaker_.takeLongestWaiting(excludedRoom)) chosen = findRoom(*waiting);
    if (!chosen) {
        chosen = &newRoom(now);
        matchmaker_.waits(chosen->number, now);
    }
    seatIn(player, *chosen);
}

Room& Lobby::newRoom(Clock::time_point now) {
    const int number = nextRoomNumber_++;
    Room& room = *rooms_.emplace(number, std::make_unique<Room>(outbox_, number)).first->second;
    room.aloneSince = now;
    ++roomsByState_[static_cast<std::size_t>(room.state)];
    return room;
}

// Into the free seat of `room` (seat 0 when both are free).
void Lobby::seatIn(Player& player, Room& room) {
    const int seatIndex = room.seats[0] ? 1 : 0;
    room.seats[static_cast<std::size_t>(seatIndex)] = player.connection;
    player.room = room.number;
    player.seatedIn = &room;
    player.seat = seatIndex;
    send(player, eventFrame(EventCode::RoomNumber, {std::to_string(room.number)}));
    sendSeats(room);
    toRoom(room, eventFrame(EventCode::PlayersOnline, {static_cast<int>(players_.size())}));
}

void Lobby::sendSeats(const Room& room) {
    toRoom(room, seatsFrame(room));
}

std::string Lobby::seatsFrame(const Room& room) {
    std::vector<EventValue> seats;
    for (int seatIndex = 0; seatIndex < 2; ++seatIndex) {
        if (const Player* player = playerAt(room, seatIndex))
            seats.emplace_back(seatText(seatIndex, player->record.name, static_cast<int>(player->status),
                                        player->record.win));
    }
    return eventFrame(EventCode::RoomJoin, seats);
}

void Lobby::ready(Player& player, Clock::time_point now) {
    Room& room = roomOf(player);
    if (room.state != RoomState::Open) return;
    player.status = SeatStatus::Ready;
    toRoom(room, eventFrame(EventCode::PlayerReady, {player.seat}));
    const Player* first = playerAt(room, 0);
    const Player* second = playerAt(room, 1);
    if (!first || !second || first->status != SeatStatus::Ready || second->status != SeatStatus::Ready) return;
    if (draining_) return; // both wait, ready, until the operator's drain ends with the process
    fire(room, RoomEvent::BothReady, now);
}

void Lobby::startCountdown(Room& room, Clock::time_point now) {
    room.countdownEnds = now + config_.countdown;
    roomsDue_.schedule(room.number, room.countdownEnds);
    toRoom(room, eventFrame(EventCode::Countdown, {static_cast<int>(config_.countdown.count())}));
}

void Lobby::stopCountdown(Room& room, Clock::time_point) {
    roomsDue_.cancel(room.number);
}

void Lobby::startMatch(Room& room, Clock::time_point now) {
    const MMap& level = levels_[static_cast<std::size_t>(nextLevel_)];
    nextLevel_ = (nextLevel_ + 1) % kPracticeMapCount;
    Player& first = *playerAt(room, 0);
    Player& second = *playerAt(room, 1);
    first.status = second.status = SeatStatus::Playing;
    const int seconds = config_.matchSeconds > 0 ? config_.matchSeconds : level.time;
    room.match = std::make_unique<Match>(level, seconds, std::array{first.record, second.record}, room,
                                         config_.pulledGrace, config_.pulledEarlyShare);
    logLine(LogLevel::Info, "game.match_started",
            "game: room " + std::to_string(room.number) + " starts a match: " + first.record.name + " against " +
                second.record.name,
            {{"room", room.number}, {"first", first.record.name}, {"second", second.record.name}});
    metrics().matchesStarted.Increment();
    toRoom(room, screenFrame(ScreenCode::Match));
    room.match->begin(now);
    scheduleRoom(room);
}

void Lobby::endMatch(Room& room, std::optional<int> winner, MatchEnd how, Clock::time_point now) {
    room.ending = MatchEnding{room.match->outcome(winner), how};
    fire(room, RoomEvent::MatchOver, now);
}

// The records are queued and the room waits (Saving) until they are committed; the players' records
// are the new ones at once, as the next save and a login meanwhile must see them.
void Lobby::saveRecords(Room& room, Clock::time_point) {
    roomsDue_.cancel(room.number);
    const MatchOutcome& outcome = room.ending->outcome;
    for (int seatIndex = 0; seatIndex < 2; ++seatIndex) {
        if (Player* player = playerAt(room, seatIndex)) {
            player->status = SeatStatus::Shopping;
            player->record = outcome.records[static_cast<std::size_t>(seatIndex)];
        }
    }
    logLine(LogLevel::Info, "game.match_over",
            "game: room " + std::to_string(room.number) + " match over, " + std::to_string(outcome.scores[0]) + " to " +
                std::to_string(outcome.scores[1]),
            {{"room", room.number}, {"first_score", outcome.scores[0]}, {"second_score", outcome.scores[1]}});
    metrics().matchEnded(!outcome.winner, room.ending->how);
    store_.save({outcome.records.begin(), outcome.records.end()},
                [this, number = room.number](bool committed) { matchSaved(number, committed); });
}

void Lobby::matchSaved(int roomNumber, bool committed) {
    Room* room = findRoom(roomNumber);
    if (!room) return; // a Saving room keeps its players; only a bug would get here
    room->ending->committed = committed;
    fire(*room, RoomEvent::RecordsCommitted, Clock::now());
}

void Lobby::announceEnd(Room& room, Clock::time_point) {
    if (room.ending->committed) {
        room.match->announce(room.ending->outcome);
    } else {
        logLine(LogLevel::Error, "game.match_not_saved",
                "game: room " + std::to_string(room.number) + ": the match's records are not saved",
                {{"room", room.number}});
        toRoom(room, eventFrame(EventCode::SystemError));
    }
    room.match.reset();
    room.ending.reset();
    std::vector<ConnectionId> seated;
    for (const auto& connection : room.seats)
        if (connection) seated.push_back(*connection);
    const std::vector<Held> held = std::move(room.held); // the replay may empty and remove the room
    room.held.clear();
    room.heldBytes.clear();
    for (const Held& event : held) replay(event);
    rearmHeldSeats(seated);
}

void Lobby::scheduleRoom(const Room& room) {
    if (room.state == RoomState::Countdown) roomsDue_.bringForward(room.number, room.countdownEnds);
    if (room.state == RoomState::Playing) roomsDue_.bringForward(room.number, room.match->nextDue());
}

// The room came due: its countdown ended, or its match has something to do (or may have: a request
// may have put its next moment off since it was scheduled).
void Lobby::stepRoom(Room& room, Clock::time_point now) {
    if (room.state == RoomState::Countdown && now >= room.countdownEnds) {
        fire(room, room.occupants() == 2 ? RoomEvent::CountdownEnds : RoomEvent::ReadyLost, now);
    } else if (room.state == RoomState::Playing && room.match->step(now)) {
        endMatch(room, std::nullopt, MatchEnd::Clock, now);
    } else {
        scheduleRoom(room);
    }
}

void Lobby::endMatches() {
    std::vector<Room*> playing;
    for (auto& [number, room] : rooms_)
        if (room->state == RoomState::Playing) playing.push_back(room.get());
    std::sort(playing.begin(), playing.end(), [](const Room* a, const Room* b) { return a->number < b->number; });
    for (Room* room : playing) endMatch(*room, std::nullopt, MatchEnd::ServerStop, Clock::now());
}

// A player of a room that is ending a match waits; leaving a match in progress ends it, and the
// leaving then waits the same way. True when `held` waits.
bool Lobby::holdWhileSaving(Player* player, Held held, Clock::time_point now) {
    if (player->room == 0) return false;
    Room& room = roomOf(*player);
    if (room.state == RoomState::Playing && held.kind != HeldKind::Frame)
        endMatch(room, 1 - player->seat, MatchEnd::Leave, now);
    if (room.state != RoomState::Saving) return false;
    if (withinHoldLimit(room, held)) room.held.push_back(std::move(held));
    return true;
}

// A connection whose held events pass kMaxHeldBytes is closed at once, and its leaving waits as any
// other; whatever else it sends before its socket closes is ignored.
bool Lobby::withinHoldLimit(Room& room, const Held& held) {
    std::size_t& bytes = room.heldBytes[held.connection];
    if (bytes > kMaxHeldBytes) return false;
    bytes += sizeof(Held) + held.body.size();
    if (bytes <= kMaxHeldBytes) return true;
    logLine(LogLevel::Info, "game.held_frames_cap",
            "game: connection " + std::to_string(held.connection) + " sent too much while its match's end is saved; dropped",
            {{"connection", held.connection}});
    metrics().dropped(DropReason::HeldFrames);
    room.held.push_back({held.connection, HeldKind::Dropped, {}});
    outbox_.close(held.connection);
    return false;
}

void Lobby::replay(const Held& held) {
    const auto now = Clock::now();
    switch (held.kind) {
    case HeldKind::Frame: return onFrame(held.connection, held.body, now);
    case HeldKind::Closed: return onClosed(held.connection, now);
    case HeldKind::Dropped: return drop(held.connection, now);
    }
}

void Lobby::leaveGame(Player& player, LeaveMode mode, Clock::time_point now) {
    Room& room = roomOf(player);
    if (room.state != RoomState::Playing) return;
    if (mode == LeaveMode::Surrender) toRoom(room, eventFrame(EventCode::Surrender, {player.seat}));
    endMatch(room, 1 - player.seat, mode == LeaveMode::Surrender ? MatchEnd::Surrender : MatchEnd::Leave, now);
    // Looking for another competitor once the end is out, as a client does after a match.
    if (mode == LeaveMode::FindAnother) room.held.push_back({player.connection, HeldKind::Frame, requestBody(RequestCode::LeaveRoom)});
}

void Lobby::findAnother(Player& player, Clock::time_point now) {
    move(player, nullptr, now);
}

void Lobby::move(Player& player, Room* target, Clock::time_point now) {
    const int oldRoom = player.room;
    const bool wasInShop = player.status == SeatStatus::Shopping;
    leaveRoom(player, now);
    player.status = wasInShop ? SeatStatus::Shopping : SeatStatus::None;
    if (target) {
        seatIn(player, *target);
    } else {
        seat(player, oldRoom, now);
    }
    if (wasInShop) send(player, screenFrame(ScreenCode::Shop));
}

// The player stands up: a countdown stops, and the one left behind moves to seat 0 (the client's room
// screen puts itself there when its competitor leaves).
void Lobby::leaveRoom(Player& player, Clock::time_point now) {
    Room& room = roomOf(player);
    fire(room, RoomEvent::SeatLeft, now);
    if (room.occupants() == 1) matchmaker_.stopsWaiting(room.number, room.aloneSince);
    room.seats[static_cast<std::size_t>(player.seat)].reset();
    if (Player* remaining = playerAt(room, 1 - player.seat)) {
        room.seats[1].reset();
        room.seats[0] = remaining->connection;
        remaining->seat = 0;
        remaining->status = SeatStatus::Shopping;
        room.aloneSince = now;
        waitAlone(room, *remaining, now);
        send(*remaining, eventFrame(EventCode::CompetitorLeft, {player.record.name}));
    }
    player.room = 0;
    player.seatedIn = nullptr;
    if (room.occupants() == 0) closeRoom(room);
}

// Whoever stays behind alone: matchmaking may seat someone beside it, unless the room is private (its
// code then waits anew) or the one left follows its competitor out (it hears of the leave only after
// leaveRoom, so it is still here while the one leaving is seated elsewhere).
void Lobby::waitAlone(Room& room, const Player& remaining, Clock::time_point now) {
    if (room.isPrivate) return privateCodes_.restart(room.number, now);
    if (remaining.whenAlone == WhenAlone::Waits) matchmaker_.waits(room.number, now);
}

void Lobby::closeRoom(Room& room) {
    privateCodes_.forget(room.number);
    roomsDue_.cancel(room.number);
    --roomsByState_[static_cast<std::size_t>(room.state)];
    rooms_.erase(room.number);
}

} // namespace server
