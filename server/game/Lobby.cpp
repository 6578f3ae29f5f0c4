#include "server/game/Lobby.h"

#include "common/game/CoinPacks.h"
#include "common/game/PracticeMaps.h"
#include "common/net/SameName.h"
#include "server/Log.h"
#include "server/bot/BotHost.h"

#include <utility>

namespace server {

namespace {
std::string seatText(int seat, const std::string& name, int status, int wins) {
    return std::to_string(seat) + ',' + name + ',' + std::to_string(status) + ',' + std::to_string(wins);
}

constexpr std::string_view kNoMessage = "null";

// Whether a request can be something the player did. The time-out's own suspension is not, nor a
// match's request outside a match: neither keeps an idle player online.
bool changesSomething(const Request& request, bool inMatch) {
    if (std::holds_alternative<IgnoreTimeoutRequest>(request)) return false;
    if (inMatch) return true;
    if (const auto* plain = std::get_if<PlainRequest>(&request))
        return plain->code != RequestCode::Pulled && plain->code != RequestCode::ThrowBomb &&
               plain->code != RequestCode::RequestLeftObjs;
    return !std::holds_alternative<ShootRequest>(request) && !std::holds_alternative<ScanTntsRequest>(request) &&
           !std::holds_alternative<EmotionRequest>(request) && !std::holds_alternative<LeaveGameRequest>(request);
}

// The request's label in the metrics: its code, or its kind; never anything the client chose.
std::string requestLabel(const Request& request) {
    if (const auto* plain = std::get_if<PlainRequest>(&request)) return std::to_string(static_cast<int>(plain->code));
    static constexpr std::array<const char*, std::variant_size_v<Request>> kinds{
        "rejected", "login", "plain", "shopping_done", "purchase", "chat",
        "ignore_timeout", "shoot", "scan_tnts", "emotion", "leave_game"};
    return kinds[request.index()];
}

double secondsSince(Lobby::Clock::time_point start) {
    return std::chrono::duration<double>(Lobby::Clock::now() - start).count();
}

const char* stateName(int state) {
    static constexpr std::array<const char*, 4> names{"open", "countdown", "playing", "saving"};
    return names[static_cast<std::size_t>(state)];
}
} // namespace

// One two-seat room; the match's events go to the seated players' connections.
struct Lobby::Room final : MatchSink {
    Room(Lobby& owner, int roomNumber) : lobby(owner), number(roomNumber) {}

    void toSeat(int seat, const std::string& frame) override {
        if (const auto& connection = seats[static_cast<std::size_t>(seat)]) lobby.outbox_.send(*connection, frame);
    }
    int occupants() const { return int(seats[0].has_value()) + int(seats[1].has_value()); }

    Lobby& lobby;
    int number;
    std::array<std::optional<ConnectionId>, 2> seats;
    RoomState state = RoomState::Open;
    Clock::time_point countdownEnds{};
    Clock::time_point aloneSince{}; // while one player sits here
    bool isPrivate = false;          // never offered to matchmaking
    std::unique_ptr<Match> match;   // Playing, and Saving until the end is announced
    std::vector<Held> held;         // while Saving, in arrival order
    std::map<ConnectionId, std::size_t> heldBytes; // what each connection's held events take
};

Lobby::Lobby(GameStore& store, Outbox& outbox, LobbyConfig config)
    : store_(store), outbox_(outbox), config_(config), levels_(createPracticeMaps()),
      nextLevel_(((config.firstLevel % kPracticeMapCount) + kPracticeMapCount) % kPracticeMapCount),
      privateCodes_(config.privateCodeLifetime) {
    store_.onRolledBack([this](const PlayerRecord& committed) { rolledBack(committed); });
}

Lobby::~Lobby() = default;

void Lobby::onConnected(ConnectionId connection, Clock::time_point now, WhenAlone whenAlone) {
    Session& session = sessions_[connection];
    session = Session{};
    session.connectedAt = session.lastAction = now;
    session.whenAlone = whenAlone;
}

void Lobby::onFrame(ConnectionId connection, std::string_view body, Clock::time_point now) {
    const auto session = sessions_.find(connection);
    if (session == sessions_.end()) return; // dropped already; its last bytes are ignored
    if (holdWhileSaving({connection, HeldKind::Frame, std::string(body)})) return;
    try {
        const Request request = parseRequest(body);
        dispatch(connection, body, request, now);
        metrics().request(requestLabel(request), secondsSince(now));
    } catch (const std::exception& error) {
        // The store failed; the player hears of it and keeps the connection.
        logLine(LogLevel::Error, "game.request_failed", std::string("game: a request failed: ") + error.what(),
                {{"error", error.what()}});
        outbox_.send(connection, eventFrame(EventCode::SystemError));
    }
}

void Lobby::dispatch(ConnectionId connection, std::string_view body, const Request& request, Clock::time_point now) {
    if (const auto* rejected = std::get_if<Rejected>(&request)) {
        metrics().dropped(DropReason::BadFrame);
        return reject(connection, rejected->error, now);
    }
    Session& session = sessions_.at(connection);
    if (session.loggingIn) return reject(connection, ErrorCode::InvalidRequest, now);
    if (const auto* loginRequest = std::get_if<LoginRequest>(&request)) {
        if (session.loggedIn) return reject(connection, ErrorCode::InvalidRequest, now);
        return login(connection, body, *loginRequest, now);
    }
    if (!session.loggedIn) return reject(connection, ErrorCode::InvalidRequest, now);
    Player& player = players_.at(connection);
    Match* match = matchOf(player);
    if (body != session.lastActionBody && changesSomething(request, match != nullptr)) {
        session.lastAction = now;
        session.lastActionBody = body;
        session.excused = {};
        if (session.suspendedSince) session.suspendedSince = now;
    }
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, PlainRequest>) {
                plain(player, value.code, now);
            } else if constexpr (std::is_same_v<T, ShoppingDoneRequest>) {
                shoppingDone(player, value);
            } else if constexpr (std::is_same_v<T, PurchaseRequest>) {
                purchase(player);
            } else if constexpr (std::is_same_v<T, ChatRequest>) {
                chat(player, value);
            } else if constexpr (std::is_same_v<T, IgnoreTimeoutRequest>) {
                suspendTimeout(session, value.on, now);
            } else if constexpr (std::is_same_v<T, ShootRequest>) {
                if (match) match->shoot(player.seat, value, now);
            } else if constexpr (std::is_same_v<T, ScanTntsRequest>) {
                if (match) match->scanTnts(player.seat, value);
            } else if constexpr (std::is_same_v<T, EmotionRequest>) {
                if (match) match->emotion(player.seat, value.emotion);
            } else if constexpr (std::is_same_v<T, LeaveGameRequest>) {
                leaveGame(player, value.mode);
            } else if constexpr (std::is_same_v<T, JoinPrivateRoomRequest>) {
                joinPrivateRoom(player, value, now);
            }
        },
        request);
}

void Lobby::plain(Player& player, RequestCode code, Clock::time_point now) {
    Match* match = matchOf(player);
    switch (code) {
    case RequestCode::Ready: return ready(player, now);
    case RequestCode::Shopping:
        if (match) return;
        player.status = SeatStatus::Shopping;
        if (roomOf(player).state == RoomState::Countdown) roomOf(player).state = RoomState::Open;
        return toRoom(roomOf(player), eventFrame(EventCode::PlayerShopping, {player.seat}));
    case RequestCode::LeaveRoom:
        if (!match) findAnother(player, now);
        return;
    case RequestCode::CreatePrivateRoom:
        if (!match) createPrivateRoom(player, now);
        return;
    case RequestCode::Pulled:
        if (match) match->pulled(player.seat, now);
        return;
    case RequestCode::ThrowBomb:
        if (match) match->throwBomb(player.seat, now);
        return;
    case RequestCode::RequestLeftObjs:
        if (match) match->objectsLeft(player.seat);
        return;
    case RequestCode::LogOut:
        store_.endSession(player.token);
        return drop(player.connection, now);
    default: return;
    }
}

void Lobby::login(ConnectionId connection, std::string_view body, const LoginRequest& request, Clock::time_point) {
    sessions_.at(connection).loggingIn = true;
    logins_[connection] = PendingLogin{request, std::string(body), {}, {}, {}};
    store_.readTokenOwner(request.token, [this, connection](std::optional<GameStore::TokenOwner> read) {
        tokenRead(connection, read, Clock::now());
    });
}

void Lobby::tokenRead(ConnectionId connection, const std::optional<GameStore::TokenOwner>& read, Clock::time_point now) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    if (!read) return loginFailed(connection);
    PendingLogin& login = found->second;
    if (!read->name || !sameName(*read->name, login.request.name)) {
        logLine(LogLevel::Info, "game.login_refused",
                "game: refused a login as " + printable(login.request.name) + " (unknown or expired session)",
                {{"name", login.request.name}});
        return reject(connection, ErrorCode::InvalidRequest, now);
    }
    const std::string account = *read->name;
    const std::string body = login.body;
    if (login.request.resume && resumeSeat(connection, body, account, now)) return;
    const std::string key = nameKey(account);
    std::string inherited; // an older login's claim here: the row stays this server's
    if (const auto older = loggingInByName_.find(key); older != loggingInByName_.end()) {
        logLine(LogLevel::Info, "game.login_again", "game: " + account + " logged in again; the older login is dropped",
                {{"name", account}});
        inherited = std::exchange(logins_.at(older->second).claim, {});
        reject(older->second, ErrorCode::DuplicatedPlayer, now);
    }
    if (const auto older = byName_.find(key); older != byName_.end()) {
        logLine(LogLevel::Info, "game.login_again", "game: " + account + " logged in again; the older connection is dropped",
                {{"name", account}});
        if (const std::string claim = std::exchange(players_.at(older->second).claim, {}); !claim.empty())
            inherited = claim;
        reject(older->second, ErrorCode::DuplicatedPlayer, now);
    }
    PendingLogin& pending = logins_.at(connection);
    pending.account = account;
    loggingInByName_[key] = connection;
    if (!inherited.empty()) return claimRead(connection, account, GameStore::ClaimRead{inherited, {}}, now);
    claimAccount(connection);
}

// Bots play on their own server only: they claim no row.
void Lobby::claimAccount(ConnectionId connection) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    PendingLogin& login = found->second;
    login.retryAt.reset();
    const std::string account = login.account;
    if (BotHost::isBot(connection)) return claimRead(connection, account, GameStore::ClaimRead{std::string(), {}}, Clock::now());
    store_.claimAccount(account, [this, connection, account](std::optional<GameStore::ClaimRead> read) {
        claimRead(connection, account, read, Clock::now());
    });
}

void Lobby::claimRead(ConnectionId connection, const std::string& account,
                      const std::optional<GameStore::ClaimRead>& read, Clock::time_point now) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) { // the session ended meanwhile: the row goes back
        if (read && read->claim && !read->claim->empty()) store_.releaseAccount(account, *read->claim);
        return;
    }
    if (!read) return loginFailed(connection);
    PendingLogin& login = found->second;
    if (!read->claim) {
        logLine(LogLevel::Info, "game.login_waits",
                "game: " + account + " is on another server; the login waits for it to let go",
                {{"name", account}, {"server", read->owner}});
        login.retryAt = now + kClaimRetry;
        return;
    }
    login.claim = *read->claim;
    store_.readLogin(account, [this, connection](std::optional<GameStore::LoginRead> loaded) {
        loginRead(connection, loaded, Clock::now());
    });
}

void Lobby::loginRead(ConnectionId connection, const std::optional<GameStore::LoginRead>& read, Clock::time_point now) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    if (!read) return loginFailed(connection);
    auto record = store_.loginRecord(*read);
    if (!record) return reject(connection, ErrorCode::InvalidRequest, now);
    if (const std::int64_t coins = store_.creditPurchases(*record, read->purchases); coins > 0) { // paid for while away
        logLine(LogLevel::Info, "game.credited", "game: " + record->name + " credited " + std::to_string(coins),
                {{"name", record->name}, {"coins", coins}});
        metrics().purchase("credited");
        store_.save({*record}, nullptr);
    }
    const PendingLogin login = found->second;
    endLogin(connection);
    Session& session = sessions_.at(connection);
    session.loggedIn = true;
    Player& player = players_[connection];
    byName_[nameKey(record->name)] = connection;
    player.connection = connection;
    player.whenAlone = session.whenAlone;
    player.record = *record;
    player.token = login.request.token;
    player.claim = login.claim;
    player.status = SeatStatus::Shopping;
    player.speaksResume = login.request.resume;
    logLine(LogLevel::Info, "game.login", "game: " + player.record.name + " logged in", {{"name", player.record.name}});
    metrics().logins.Increment();
    welcome(player, player.record);
    seat(player, 0, now);
    send(player, screenFrame(ScreenCode::Shop));
}

// The database failed: the player hears of it and keeps the connection, as after any failed request.
void Lobby::loginFailed(ConnectionId connection) {
    outbox_.send(connection, eventFrame(EventCode::SystemError));
    abandonLogin(connection);
}

// The login is over (answered, or taken over by a held seat); its session stays.
void Lobby::endLogin(ConnectionId connection) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    const auto named = loggingInByName_.find(nameKey(found->second.account));
    if (named != loggingInByName_.end() && named->second == connection) loggingInByName_.erase(named);
    logins_.erase(found);
    if (const auto session = sessions_.find(connection); session != sessions_.end()) session->second.loggingIn = false;
}

// The login ends unanswered: a row it claimed goes back; reads still in flight find it gone.
void Lobby::abandonLogin(ConnectionId connection) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    if (!found->second.claim.empty()) store_.releaseAccount(found->second.account, found->second.claim);
    endLogin(connection);
}

void Lobby::retryClaims(Clock::time_point now) {
    std::vector<ConnectionId> due;
    for (const auto& [connection, login] : logins_)
        if (login.retryAt && *login.retryAt <= now) due.push_back(connection);
    for (ConnectionId connection : due) claimAccount(connection);
}

void Lobby::onSessionNews(const std::string& key, Clock::time_point now) {
    if (const auto waiting = loggingInByName_.find(key); waiting != loggingInByName_.end()) {
        if (logins_.at(waiting->second).retryAt) claimAccount(waiting->second);
        return;
    }
    const auto online = byName_.find(key);
    if (online == byName_.end()) return store_.releaseAccount(key, {}); // a row left behind: nobody here holds it
    Player& player = players_.at(online->second);
    if (player.handedOver || player.claim.empty()) return;
    player.handedOver = true;
    logLine(LogLevel::Info, "game.login_elsewhere",
            "game: " + player.record.name + " logged in on another server; the connection here is dropped",
            {{"name", player.record.name}});
    if (player.awayUntil) return leaveOnline(player.connection, now);
    reject(player.connection, ErrorCode::DuplicatedPlayer, now);
}

// What every login hears first: the record, the prices and the coin packs.
void Lobby::welcome(const Player& player, const PlayerRecord& record) {
    send(player, stateFrame(record));
    const Prices& prices = config_.prices;
    send(player, eventFrame(EventCode::ItemPrices, {prices.bomb, prices.clover, prices.solution, prices.strength}));
    std::vector<EventValue> packs;
    for (const CoinPack& pack : coinPacks()) {
        packs.emplace_back(pack.title);
        packs.emplace_back(pack.coins);
    }
    send(player, eventFrame(EventCode::CoinPacks, packs));
}

// --- held seats (see the table in the header) ---

// The connection of a player that speaks resume ended by itself: its seat waits for it. False when the
// end is a leave after all.
bool Lobby::holdSeat(ConnectionId connection, Clock::time_point now) {
    if (config_.seatHold.count() <= 0) return false;
    const auto found = players_.find(connection);
    if (found == players_.end()) return false;
    Player& player = found->second;
    // Saving: the end waits with the room's held frames and comes back here once the room is Open.
    if (!player.speaksResume || player.awayUntil || player.room == 0 || roomOf(player).state == RoomState::Saving)
        return false;
    player.awayUntil = now + config_.seatHold;
    sessions_.erase(connection);
    Room& room = roomOf(player);
    if (player.status == SeatStatus::Ready) player.status = SeatStatus::None;
    if (room.state == RoomState::Countdown) {
        room.state = RoomState::Open;
        sendSeats(room);
    }
    logLine(LogLevel::Info, "game.seat_held", "game: " + player.record.name + "'s connection ended; the seat is held",
            {{"name", player.record.name}});
    tellCompetitor(player, EventCode::CompetitorAway);
    return true;
}

// A login with "k": the account's held seat (or its seat on a connection that still looks alive)
// becomes this connection's. False when there is none to take: the login goes on as a fresh one.
bool Lobby::resumeSeat(ConnectionId connection, std::string_view body, const std::string& account,
                       Clock::time_point now) {
    if (config_.seatHold.count() <= 0) return false;
    const auto named = byName_.find(nameKey(account));
    if (named == byName_.end()) return false;
    const auto found = players_.find(named->second);
    if (found == players_.end() || found->second.room == 0) return false;
    Room& room = roomOf(found->second);
    endLogin(connection); // the seat's own path answers from here
    if (room.state == RoomState::Saving) {
        Held login{connection, HeldKind::Frame, std::string(body)};
        if (withinHoldLimit(room, login)) room.held.push_back(std::move(login));
        return true;
    }
    if (!found->second.awayUntil) { // told as a second login tells it, and it hears nothing more
        outbox_.send(found->first, errorFrame(ErrorCode::DuplicatedPlayer));
        sessions_.erase(found->first);
        outbox_.close(found->first);
    }
    Player player = std::move(found->second);
    players_.erase(found);
    player.connection = connection;
    player.awayUntil.reset();
    player.speaksResume = true;
    room.seats[static_cast<std::size_t>(player.seat)] = connection;
    byName_[nameKey(player.record.name)] = connection;
    sessions_.at(connection).loggedIn = true;
    putBack(players_.emplace(connection, std::move(player)).first->second, now);
    return true;
}

// The returning player hears where it is: the shop, the room, or the match as it stands now.
void Lobby::putBack(Player& player, Clock::time_point now) {
    Room& room = roomOf(player);
    Match* match = matchOf(player);
    logLine(LogLevel::Info, "game.seat_taken_back", "game: " + player.record.name + " took the held seat back",
            {{"name", player.record.name}});
    welcome(player, match ? match->record(player.seat) : player.record);
    const bool shopping = player.status == SeatStatus::Shopping;
    send(player, eventFrame(EventCode::Resumed, {match ? 3 : shopping ? 1 : 2}));
    send(player, eventFrame(EventCode::RoomNumber, {std::to_string(room.number)}));
    send(player, seatsFrame(room));
    send(player, eventFrame(EventCode::PlayersOnline, {static_cast<int>(players_.size())}));
    if (match) {
        send(player, screenFrame(ScreenCode::Match));
        match->rejoin(player.seat, now);
    } else if (shopping) {
        send(player, screenFrame(ScreenCode::Shop));
    }
    tellCompetitor(player, EventCode::CompetitorBack);
}

void Lobby::tellCompetitor(const Player& player, EventCode code) {
    const Player* other = playerAt(roomOf(player), 1 - player.seat);
    if (other && other->speaksResume && !other->awayUntil) send(*other, eventFrame(code, {player.record.name}));
}

// A seat held past seatHold is given up as a leave. A Saving room's away players wait for its end.
void Lobby::endHeldSeats(Clock::time_point now) {
    std::vector<ConnectionId> expired;
    for (const auto& [connection, player] : players_)
        if (player.awayUntil && *player.awayUntil <= now && roomOf(player).state != RoomState::Saving)
            expired.push_back(connection);
    for (ConnectionId connection : expired) leaveOnline(connection, now);
}

// Sits the player down in the room where someone has waited alone longest (not `excludedRoom`),
// else in a new room.
void Lobby::seat(Player& player, int excludedRoom, Clock::time_point now) {
    Room* chosen = nullptr;
    auto waiting = lonely_.begin();
    if (waiting != lonely_.end() && waiting->second == excludedRoom) ++waiting;
    if (waiting != lonely_.end()) {
        chosen = rooms_.at(waiting->second).get();
        lonely_.erase(waiting);
    }
    if (!chosen) {
        chosen = &newRoom(now);
        lonely_.emplace(now, chosen->number);
    }
    seatIn(player, *chosen);
}

Lobby::Room& Lobby::newRoom(Clock::time_point now) {
    const int number = nextRoomNumber_++;
    Room& room = *rooms_.emplace(number, std::make_unique<Room>(*this, number)).first->second;
    room.aloneSince = now;
    return room;
}

// Into the free seat of `room` (seat 0 when both are free).
void Lobby::seatIn(Player& player, Room& room) {
    const int seatIndex = room.seats[0] ? 1 : 0;
    room.seats[static_cast<std::size_t>(seatIndex)] = player.connection;
    player.room = room.number;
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
    room.state = RoomState::Countdown;
    room.countdownEnds = now + config_.countdown;
    toRoom(room, eventFrame(EventCode::Countdown, {static_cast<int>(config_.countdown.count())}));
}

void Lobby::startMatch(Room& room, Clock::time_point now) {
    const MMap& level = levels_[static_cast<std::size_t>(nextLevel_)];
    nextLevel_ = (nextLevel_ + 1) % kPracticeMapCount;
    Player& first = *playerAt(room, 0);
    Player& second = *playerAt(room, 1);
    first.status = second.status = SeatStatus::Playing;
    room.state = RoomState::Playing;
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
}

// The records are queued and the room waits (Saving) until they are committed; the players' records
// are the new ones at once, as the next save and a login meanwhile must see them.
void Lobby::endMatch(Room& room, std::optional<int> winner, MatchEnd how) {
    const MatchOutcome outcome = room.match->outcome(winner);
    room.state = RoomState::Saving;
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
    metrics().matchEnded(!outcome.winner, how);
    store_.save({outcome.records.begin(), outcome.records.end()},
                [this, number = room.number, outcome](bool committed) { matchSaved(number, outcome, committed); });
}

void Lobby::matchSaved(int roomNumber, const MatchOutcome& outcome, bool committed) {
    const auto found = rooms_.find(roomNumber);
    if (found == rooms_.end()) return; // a Saving room keeps its players; only a bug would get here
    Room& room = *found->second;
    if (committed) {
        room.match->announce(outcome);
    } else {
        logLine(LogLevel::Error, "game.match_not_saved",
                "game: room " + std::to_string(roomNumber) + ": the match's records are not saved", {{"room", roomNumber}});
        toRoom(room, eventFrame(EventCode::SystemError));
    }
    room.match.reset();
    room.state = RoomState::Open;
    const std::vector<Held> held = std::move(room.held); // the replay may empty and remove the room
    room.held.clear();
    room.heldBytes.clear();
    for (const Held& event : held) replay(event);
}

// A player of a room that is ending a match waits; leaving a match in progress ends it, and the
// leaving then waits the same way. True when `held` waits.
bool Lobby::holdWhileSaving(Held held) {
    const auto found = players_.find(held.connection);
    if (found == players_.end() || found->second.room == 0) return false;
    Room& room = roomOf(found->second);
    if (room.state == RoomState::Playing && held.kind != HeldKind::Frame)
        endMatch(room, 1 - found->second.seat, MatchEnd::Leave);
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

void Lobby::shoppingDone(Player& player, const ShoppingDoneRequest& request) {
    if (matchOf(player)) return;
    const Prices& prices = config_.prices;
    PlayerRecord wanted = player.record;
    int cost = request.bombs * prices.bomb;
    wanted.bomb += request.bombs;
    // Items already held stay held and cost nothing again.
    auto buy = [&cost](bool& held, bool asked, int price) {
        if (asked && !held) {
            cost += price;
            held = true;
        }
    };
    buy(wanted.strength, request.strength, prices.strength);
    buy(wanted.solution, request.solution, prices.solution);
    buy(wanted.clover, request.clover, prices.clover);
    const bool affordable = cost <= player.record.coin;
    if (affordable) {
        wanted.coin -= cost;
        player.record = wanted;
        player.status = SeatStatus::None;
    }
    const PlayerRecord& now = player.record;
    std::string answer = eventFrame(EventCode::ShoppingResult, {affordable, clientCoins(now.coin), now.bomb,
                                                                now.strength, now.solution, now.clover});
    if (affordable) {
        store_.save({player.record}, answerWhenSaved(player.connection, std::move(answer)));
    } else {
        answerAfterSaves(player, std::move(answer));
    }
}

void Lobby::purchase(Player& player) {
    const std::int64_t credited = store_.creditPurchases(player.record);
    std::string answer =
        eventFrame(EventCode::PurchaseResult, {credited > 0, clientCoins(player.record.coin), std::string(kNoMessage)});
    if (credited == 0) return answerAfterSaves(player, std::move(answer));
    logLine(LogLevel::Info, "game.credited", "game: " + player.record.name + " credited " + std::to_string(credited),
            {{"name", player.record.name}, {"coins", credited}});
    metrics().purchase("credited");
    // The match's copy of the record becomes the record at its end: it must hold the coins too.
    if (Match* match = matchOf(player)) match->addCoins(player.seat, credited);
    store_.save({player.record}, answerWhenSaved(player.connection, std::move(answer)));
}

// A save failed: the player's copy, and the match's (whose record becomes the record at its end), go
// back to what is on disk. Only coins change while a match runs, so the match takes back their change.
void Lobby::rolledBack(const PlayerRecord& committed) {
    const auto online = byName_.find(nameKey(committed.name));
    if (online == byName_.end()) return;
    Player& player = players_.at(online->second);
    if (Match* match = matchOf(player)) match->addCoins(player.seat, committed.coin - player.record.coin);
    player.record = committed;
}

void Lobby::chat(Player& player, const ChatRequest& request) {
    if (request.text.empty()) return;
    toRoom(roomOf(player), eventFrame(EventCode::RoomChat, {player.seat, request.text}));
}

void Lobby::leaveGame(Player& player, LeaveMode mode) {
    Room& room = roomOf(player);
    if (room.state != RoomState::Playing) return;
    if (mode == LeaveMode::Surrender) toRoom(room, eventFrame(EventCode::Surrender, {player.seat}));
    endMatch(room, 1 - player.seat, mode == LeaveMode::Surrender ? MatchEnd::Surrender : MatchEnd::Leave);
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

// The player stands up: a match in progress is lost, a countdown stops, and the one left behind moves
// to seat 0 (the client's room screen puts itself there when its competitor leaves).
void Lobby::leaveRoom(Player& player, Clock::time_point now) {
    Room& room = roomOf(player);
    room.state = RoomState::Open;
    if (room.occupants() == 1) lonely_.erase({room.aloneSince, room.number});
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
    if (room.occupants() == 0) closeRoom(room);
}

// --- private rooms ---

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
        const auto found = rooms_.find(number);
        if (found == rooms_.end()) continue;
        if (Player* waiting = playerAt(*found->second, 0)) send(*waiting, eventFrame(EventCode::PrivateCodeExpired, {code}));
    }
}

void Lobby::reject(ConnectionId connection, ErrorCode error, Clock::time_point now) {
    metrics().gameError(static_cast<int>(error));
    outbox_.send(connection, errorFrame(error));
    drop(connection, now);
}

void Lobby::drop(ConnectionId connection, Clock::time_point now) {
    if (holdWhileSaving({connection, HeldKind::Dropped, {}})) return;
    abandonLogin(connection);
    const auto found = players_.find(connection);
    if (found != players_.end()) {
        logLine(LogLevel::Info, "game.left", "game: " + found->second.record.name + " left",
                {{"name", found->second.record.name}});
        forget(found, now);
    }
    if (sessions_.erase(connection) > 0) outbox_.close(connection);
}

void Lobby::onClosed(ConnectionId connection, Clock::time_point now) {
    if (!holdSeat(connection, now)) leaveOnline(connection, now);
}

void Lobby::leaveOnline(ConnectionId connection, Clock::time_point now) {
    if (holdWhileSaving({connection, HeldKind::Closed, {}})) return;
    abandonLogin(connection);
    const auto found = players_.find(connection);
    if (found != players_.end()) {
        logLine(LogLevel::Info, "game.connection_ended", "game: " + found->second.record.name + "'s connection ended",
                {{"name", found->second.record.name}});
        forget(found, now);
    }
    sessions_.erase(connection);
}

// Whoever stays behind alone: matchmaking may seat someone beside it, unless the room is private (its
// code then waits anew) or the one left follows its competitor out (it hears of the leave only after
// leaveRoom, so it is still here while the one leaving is seated elsewhere).
void Lobby::waitAlone(Room& room, const Player& remaining, Clock::time_point now) {
    if (room.isPrivate) return privateCodes_.restart(room.number, now);
    if (remaining.whenAlone == WhenAlone::Waits) lonely_.emplace(now, room.number);
}

void Lobby::closeRoom(Room& room) {
    privateCodes_.forget(room.number);
    rooms_.erase(room.number);
}

// The player stands up and is no longer online.
void Lobby::forget(std::map<ConnectionId, Player>::iterator player, Clock::time_point now) {
    privateCodes_.forgetConnection(player->first);
    if (player->second.room != 0) leaveRoom(player->second, now);
    const auto named = byName_.find(nameKey(player->second.record.name));
    if (named != byName_.end() && named->second == player->first) byName_.erase(named);
    // After the player's saves: the next server to load the record finds them.
    if (!player->second.claim.empty()) store_.releaseAccount(player->second.record.name, player->second.claim);
    players_.erase(player);
}

void Lobby::step(Clock::time_point now) {
    std::vector<std::pair<ConnectionId, bool>> expired; // connection, idle (else: never logged in)
    for (const auto& [connection, session] : sessions_) {
        if (!session.loggedIn && now - session.connectedAt > config_.loginDeadline) expired.emplace_back(connection, false);
        if (session.loggedIn && idleFor(session, now) > config_.idleTimeout) expired.emplace_back(connection, true);
    }
    for (const auto& [connection, idle] : expired) {
        if (idle) outbox_.send(connection, eventFrame(EventCode::TimeOut));
        metrics().dropped(idle ? DropReason::Idle : DropReason::LoginDeadline);
        drop(connection, now);
    }
    endHeldSeats(now);
    retryClaims(now);
    expirePrivateCodes(now);
    std::vector<Room*> rooms;
    for (auto& [number, room] : rooms_) rooms.push_back(room.get());
    for (Room* room : rooms) stepRoom(*room, now);
}

void Lobby::stepRoom(Room& room, Clock::time_point now) {
    if (room.state == RoomState::Countdown && now >= room.countdownEnds) {
        if (room.occupants() == 2) {
            startMatch(room, now);
        } else {
            room.state = RoomState::Open;
        }
    } else if (room.state == RoomState::Playing && room.match->step(now)) {
        endMatch(room, std::nullopt, MatchEnd::Clock);
    }
}

void Lobby::endMatches() {
    for (auto& [number, room] : rooms_)
        if (room->state == RoomState::Playing) endMatch(*room, std::nullopt, MatchEnd::ServerStop);
}

std::vector<RoomView> Lobby::rooms(Clock::time_point now) {
    std::vector<RoomView> views;
    for (const auto& [number, room] : rooms_) {
        RoomView& view = views.emplace_back();
        view.number = number;
        view.state = stateName(static_cast<int>(room->state));
        for (int seatIndex = 0; seatIndex < 2; ++seatIndex)
            if (const Player* player = playerAt(*room, seatIndex)) view.players.push_back(player->record.name);
        if (room->match && room->state == RoomState::Playing) {
            view.scores = {room->match->score(0), room->match->score(1)};
            view.secondsLeft = room->match->secondsLeft(now);
        }
    }
    return views;
}

bool Lobby::endMatchByOperator(int roomNumber) {
    const auto found = rooms_.find(roomNumber);
    if (found == rooms_.end() || found->second->state != RoomState::Playing) return false;
    logLine(LogLevel::Info, "ops.end_match", "ops: the operator ends the match of room " + std::to_string(roomNumber),
            {{"room", roomNumber}});
    endMatch(*found->second, std::nullopt, MatchEnd::Operator);
    return true;
}

void Lobby::publishGauges() const {
    Metrics& m = metrics();
    m.playersOnline.Set(static_cast<double>(players_.size()));
    m.connectionsLoggedIn.Set(static_cast<double>(players_.size()));
    m.connectionsConnected.Set(static_cast<double>(sessions_.size() - players_.size()));
    std::array<int, 4> byState{};
    for (const auto& [number, room] : rooms_) ++byState[static_cast<std::size_t>(room->state)];
    m.roomsOpen.Set(byState[0]);
    m.roomsCountdown.Set(byState[1]);
    m.roomsPlaying.Set(byState[2]);
    m.roomsSaving.Set(byState[3]);
    m.draining.Set(draining_ ? 1 : 0);
}

void Lobby::shutdown(Clock::time_point now) {
    std::vector<ConnectionId> connections;
    for (const auto& [connection, session] : sessions_) connections.push_back(connection);
    for (ConnectionId connection : connections) drop(connection, now);
}

// A coin purchase's time does not count as idle: the store's screen is up. All suspensions since the
// player's last action together excuse at most the longest purchase, however often they are asked for.
void Lobby::suspendTimeout(Session& session, bool on, Clock::time_point now) {
    if (on && !session.suspendedSince) session.suspendedSince = now;
    if (!on && session.suspendedSince) {
        session.excused += now - *session.suspendedSince;
        session.suspendedSince.reset();
    }
}

Lobby::Clock::duration Lobby::idleFor(const Session& session, Clock::time_point now) const {
    Clock::duration excused = session.excused;
    if (session.suspendedSince) excused += now - *session.suspendedSince;
    return now - session.lastAction - std::min<Clock::duration>(excused, config_.longestPurchase);
}

std::size_t Lobby::lonePlayersSince(Clock::time_point since, std::size_t limit) const {
    std::size_t count = 0;
    for (auto waiting = lonely_.begin(); waiting != lonely_.end() && waiting->first <= since && count < limit; ++waiting)
        ++count;
    return count;
}

Match* Lobby::matchOf(const Player& player) {
    if (player.room == 0 || player.status != SeatStatus::Playing) return nullptr;
    return roomOf(player).match.get();
}

void Lobby::send(const Player& player, std::string frame) {
    outbox_.send(player.connection, std::move(frame));
}

void Lobby::toRoom(const Room& room, const std::string& frame) {
    for (const auto& connection : room.seats)
        if (connection) outbox_.send(*connection, frame);
}

Lobby::Player* Lobby::playerAt(const Room& room, int seatIndex) {
    const auto& connection = room.seats[static_cast<std::size_t>(seatIndex)];
    if (!connection) return nullptr;
    const auto found = players_.find(*connection);
    return found == players_.end() ? nullptr : &found->second;
}

Lobby::Room& Lobby::roomOf(const Player& player) {
    return *rooms_.at(player.room);
}

StoreWriter::Done Lobby::answerWhenSaved(ConnectionId connection, std::string frame) {
    return [this, connection, frame = std::move(frame)](bool committed) {
        outbox_.send(connection, committed ? frame : eventFrame(EventCode::SystemError));
    };
}

void Lobby::answerAfterSaves(const Player& player, std::string frame) {
    store_.afterSaves(player.record.name, [this, connection = player.connection, frame = std::move(frame)] {
        outbox_.send(connection, frame);
    });
}

} // namespace server
