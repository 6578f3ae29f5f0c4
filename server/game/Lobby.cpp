// The lobby's core: connections, frames and their dispatch, the login (fresh or a resume), drops and
// leaves, the step over what is due, and the operator's view. The rooms, held seats and private rooms
// are in LobbyRooms.cpp, LobbySeatHolds.cpp and LobbyPrivateRooms.cpp.
#include "server/game/Lobby.h"

#include "common/game/CoinPacks.h"
#include "common/game/PracticeMaps.h"
#include "common/net/SameName.h"
#include "server/Log.h"

#include <algorithm>
#include <utility>

namespace server {

namespace {
// Whether a request can be something the player did. The time-out's own suspension is not, nor a
// match's request outside a match: neither keeps an idle player online.
bool changesSomething(const Request& request, bool inMatch) {
    if (std::holds_alternative<IgnoreTimeoutRequest>(request)) return false;
    // Order matters: inside a match whatever passed the test above counts as activity, chat
    // included, so the lists below only judge requests sent outside one.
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

// The state's value is the index into the names, so they must stand in the order of RoomState; a
// new state needs its name at the same place.
const char* stateName(RoomState state) {
    static constexpr std::array<const char*, kRoomStates> names{"open", "countdown", "playing", "saving"};
    return names[static_cast<std::size_t>(state)];
}
} // namespace

// The double modulo brings any configured first level into 0..kPracticeMapCount-1, negative ones
// too, since % keeps the sign. With 10 maps, 23 gives 3 + 10 = 13, then 3; -1 gives -1 + 10 = 9,
// then 9.
Lobby::Lobby(GameStore& store, Outbox& outbox, LobbyConfig config)
    : store_(store), outbox_(outbox), config_(config), levels_(createPracticeMaps()),
      nextLevel_(((config.firstLevel % kPracticeMapCount) + kPracticeMapCount) % kPracticeMapCount),
      sessions_(config.loginDeadline, config.idleTimeout, config.longestPurchase),
      shop_(store, outbox, config.prices), privateCodes_(config.privateCodeLifetime) {
    // The records in memory run ahead of the database; through this callback a save that failed
    // brings them back to what was committed.
    store_.onRolledBack([this](const PlayerRecord& committed) { rolledBack(committed); });
}

Lobby::~Lobby() = default;

// A new connection gets a session without a player. Until a login completes, dispatch() accepts
// nothing from it but that login.
void Lobby::onConnected(ConnectionId connection, Clock::time_point now, PeerKind kind) {
    sessions_.open(connection, now, kind);
}

void Lobby::onFrame(ConnectionId connection, std::string_view body, Clock::time_point now) {
    Session* session = sessions_.find(connection);
    if (!session) return; // dropped already; its last bytes are ignored
    // This check comes before the parsing: a held frame is kept as raw bytes, and copied, because
    // `body` is only a view of the caller's buffer. When it is held, nothing of it is carried out
    // now.
    if (session->player && holdWhileSaving(session->player, {connection, HeldKind::Frame, std::string(body)}, now))
        return;
    try {
        const Request request = parseRequest(body);
        // The request may drop its own connection, so `session` must not be used after this call.
        // A request that throws skips the metrics line below; a rejected one is counted.
        dispatch(connection, *session, body, request, now);
        metrics().request(requestLabel(request), secondsSince(now));
    } catch (const std::exception& error) {
        // The store failed; the player hears of it and keeps the connection.
        logLine(LogLevel::Error, "game.request_failed", std::string("game: a request failed: ") + error.what(),
                {{"error", error.what()}});
        outbox_.send(connection, eventFrame(EventCode::SystemError));
    }
}

// Checks who may ask before what is asked: an unreadable frame, anything sent during a login, a
// second login and anything before the first one all end the connection through reject(). Only a
// logged-in player's request gets as far as the visit.
void Lobby::dispatch(ConnectionId connection, Session& session, std::string_view body, const Request& request,
                     Clock::time_point now) {
    if (const auto* rejected = std::get_if<Rejected>(&request)) {
        metrics().dropped(DropReason::BadFrame);
        return reject(connection, rejected->error, now);
    }
    // The login's reads are still on their way and will look up logins_ by this connection; a
    // second login let through here would overwrite the entry they belong to.
    if (session.loggingIn) return reject(connection, ErrorCode::InvalidRequest, now);
    if (const auto* loginRequest = std::get_if<LoginRequest>(&request)) {
        if (session.player) return reject(connection, ErrorCode::InvalidRequest, now);
        return login(connection, body, *loginRequest, now);
    }
    if (!session.player) return reject(connection, ErrorCode::InvalidRequest, now);
    Player& player = *session.player;
    Match* match = matchOf(player);
    // The room's number is noted now because the request may erase the player, as a log-out does;
    // after the visit `player` may dangle, and only the number can be used to find the room again.
    const int matchRoom = match ? player.room : 0;
    // Noted before the request runs, since running it may erase the session.
    sessions_.noteRequest(session, body, changesSomething(request, match != nullptr), now);
    // A match request from a player who is in no match is ignored without an answer, while a
    // request at the wrong stage of the login costs the connection.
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
                sessions_.suspendTimeout(session, value.on, now);
            } else if constexpr (std::is_same_v<T, ShootRequest>) {
                if (match) match->shoot(player.seat, value, now);
            } else if constexpr (std::is_same_v<T, ScanTntsRequest>) {
                if (match) match->scanTnts(player.seat, value);
            } else if constexpr (std::is_same_v<T, EmotionRequest>) {
                if (match) match->emotion(player.seat, value.emotion);
            } else if constexpr (std::is_same_v<T, LeaveGameRequest>) {
                leaveGame(player, value.mode, now);
            } else if constexpr (std::is_same_v<T, JoinPrivateRoomRequest>) {
                joinPrivateRoom(player, value, now);
            }
        },
        request);
    // A shot, a pulled or a bomb may bring the match's next moment nearer (the player may be gone).
    if (Room* room = matchRoom ? findRoom(matchRoom) : nullptr) scheduleRoom(*room);
}

// The codes split on `match`: changing the room or going shopping is ignored during a match, and
// the hook's and bomb's codes are ignored outside one. Ready is left to ready(), and an unlisted
// code does nothing.
void Lobby::plain(Player& player, RequestCode code, Clock::time_point now) {
    Match* match = matchOf(player);
    switch (code) {
    case RequestCode::Ready: return ready(player, now);
    case RequestCode::Shopping:
        if (match) return;
        // The status changes before the countdown is told, so whatever ReadyLost sets off already
        // sees this player as shopping.
        player.status = SeatStatus::Shopping;
        if (roomOf(player).state == RoomState::Countdown) fire(roomOf(player), RoomEvent::ReadyLost, now);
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
        // The token must be read before drop() erases the player that holds it. Logging out goes
        // through drop(), not onClosed(), so no seat is held for the player.
        store_.endSession(player.token);
        return drop(player.connection, now);
    default: return;
    }
}

// Starts a chain of store reads: tokenRead() checks the session, claimAccount() and claimRead()
// take the account's row for this server, loginRead() builds the player. Each answer comes back
// with the connection's id only and looks up logins_ again, because the connection may have ended
// meanwhile; a missing entry means there is nobody left to answer.
void Lobby::login(ConnectionId connection, std::string_view body, const LoginRequest& request, Clock::time_point) {
    Session& session = *sessions_.find(connection);
    session.loggingIn = true;
    // The frame's bytes are kept beside the parsed request, because resumeSeat() may have to put
    // the login aside as a held frame. A bot is marked local, which makes claimAccount() skip the
    // store.
    logins_[connection] = PendingLogin{request, std::string(body), {}, {}, session.kind == PeerKind::Bot};
    store_.readTokenOwner(request.token, [this, connection](std::optional<GameStore::TokenOwner> read) {
        tokenRead(connection, read, Clock::now());
    });
}

void Lobby::tokenRead(ConnectionId connection, const std::optional<GameStore::TokenOwner>& read, Clock::time_point now) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    // No result at all means the read failed, and the connection is kept; a result without a name
    // means the token belongs to nobody, and the connection is refused below.
    if (!read) return loginFailed(connection);
    PendingLogin& login = found->second;
    if (!read->name || !sameName(*read->name, login.request.name)) {
        logLine(LogLevel::Info, "game.login_refused",
                "game: refused a login as " + printable(login.request.name) + " (unknown or expired session)",
                {{"name", login.request.name}});
        return reject(connection, ErrorCode::InvalidRequest, now);
    }
    // Both are copied because resumeSeat() calls endLogin(), which erases the entry `login` refers
    // to. From here on the name is the one stored with the token, not the client's spelling.
    const std::string account = *read->name;
    const std::string body = login.body;
    // A resume is tried before the duplicate checks; they would drop the older player, and with it
    // the seat the client came back for.
    if (login.request.resume && resumeSeat(connection, body, account, now)) return;
    const std::string key = nameKey(account);
    std::string inherited; // an older login's claim here: the row stays this server's
    if (const auto older = loggingInByName_.find(key); older != loggingInByName_.end()) {
        logLine(LogLevel::Info, "game.login_again", "game: " + account + " logged in again; the older login is dropped",
                {{"name", account}});
        // The claim is taken out before reject(), whose way through drop() and abandonLogin()
        // would otherwise release the row that this login is about to use.
        inherited = std::exchange(logins_.at(older->second).claim, {});
        reject(older->second, ErrorCode::DuplicatedPlayer, now);
    }
    // The same for a player already in: forget() releases only a claim that is not empty, so
    // emptying it first keeps the row here. An empty claim does not replace one inherited from an
    // older login above.
    if (const auto older = byName_.find(key); older != byName_.end()) {
        logLine(LogLevel::Info, "game.login_again", "game: " + account + " logged in again; the older connection is dropped",
                {{"name", account}});
        if (std::string claim = std::exchange(players_.at(older->second).claim, {}); !claim.empty())
            inherited = std::move(claim);
        reject(older->second, ErrorCode::DuplicatedPlayer, now);
    }
    PendingLogin& pending = logins_.at(connection);
    pending.account = account;
    // From here a later login for the name finds and replaces this one, and onSessionNews() can
    // find it when it waits for another server.
    loggingInByName_[key] = connection;
    // With an inherited row there is nothing to ask the store: the login goes on as if the claim
    // had just been granted.
    if (!inherited.empty()) return claimRead(connection, account, GameStore::ClaimRead{inherited, {}}, now);
    claimAccount(connection);
}

// Used for the first try and for each retry. The retry is cancelled before the store is asked, so
// a connection listed in claimRetriesDue_ is one with no claim under way; onSessionNews() relies
// on that to avoid asking twice.
void Lobby::claimAccount(ConnectionId connection) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    claimRetriesDue_.cancel(connection);
    const std::string account = found->second.account;
    // A local login goes on with an empty claim. Wherever a row is given back, an empty claim
    // means there is none to release.
    if (found->second.local) return claimRead(connection, account, GameStore::ClaimRead{std::string(), {}}, Clock::now());
    // The account is captured by value: if the login is gone when the answer comes, claimRead()
    // still needs the name to release the row.
    store_.claimAccount(account, [this, connection, account](std::optional<GameStore::ClaimRead> read) {
        claimRead(connection, account, read, Clock::now());
    });
}

// Three answers are told apart: no result is a failed store, a result without a claim means
// another server owns the row, and a claim, even an empty one, lets the login go on.
void Lobby::claimRead(ConnectionId connection, const std::string& account,
                      const std::optional<GameStore::ClaimRead>& read, Clock::time_point now) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) { // the session ended meanwhile: the row goes back
        // abandonLogin() ran before this claim was known, so it could not release it; without this
        // line the row would stay claimed for a player who is not here.
        if (read && read->claim && !read->claim->empty()) store_.releaseAccount(account, *read->claim);
        return;
    }
    if (!read) return loginFailed(connection);
    if (!read->claim) {
        logLine(LogLevel::Info, "game.login_waits",
                "game: " + account + " is on another server; the login waits for it to let go",
                {{"name", account}, {"server", read->owner}});
        // The login stays pending: retryClaims() asks again after kClaimRetry, or onSessionNews()
        // sooner if news of this account arrives.
        claimRetriesDue_.schedule(connection, now + kClaimRetry);
        return;
    }
    // Kept before the next read starts, so a connection that ends during it gives the row back
    // through abandonLogin(). The record is read only after the claim, when the server that held
    // the row before has let go of it.
    found->second.claim = *read->claim;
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
    // A copy, because endLogin() erases the entry. endLogin() releases nothing: the claim moves to
    // the player below, and forget() gives it back when the player goes.
    const PendingLogin login = found->second;
    endLogin(connection);
    Session& session = *sessions_.find(connection);
    Player& player = players_[connection];
    // The session now points at the player's entry in players_, so that entry must not be erased
    // or replaced without telling the session; forget() and resumeSeat() both see to it.
    sessions_.loggedIn(connection, session, player);
    byName_[nameKey(record->name)] = connection;
    player.connection = connection;
    player.whenAlone = session.kind == PeerKind::Bot ? WhenAlone::Leaves : WhenAlone::Waits;
    player.record = *record;
    player.token = login.request.token;
    player.claim = login.claim;
    player.status = SeatStatus::Shopping;
    // Set from the request even when there was no seat to take back: it records that this client
    // knows how to resume.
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
    // The name may be unset still, or listed for another connection, so the entry goes only if it
    // points here.
    if (named != loggingInByName_.end() && named->second == connection) loggingInByName_.erase(named);
    logins_.erase(found);
    claimRetriesDue_.cancel(connection);
    // Clearing the flag lets a connection that was kept after a store failure send a new login.
    if (Session* session = sessions_.find(connection)) session->loggingIn = false;
}

// The login ends unanswered: a row it claimed goes back; reads still in flight find it gone.
void Lobby::abandonLogin(ConnectionId connection) {
    const auto found = logins_.find(connection);
    if (found == logins_.end()) return;
    // Released before endLogin() erases the name and the claim. The claim is empty if none was
    // granted yet, or if tokenRead() passed it on to a newer login.
    if (!found->second.claim.empty()) store_.releaseAccount(found->second.account, found->second.claim);
    endLogin(connection);
}

void Lobby::retryClaims(Clock::time_point now) {
    for (ConnectionId connection : claimRetriesDue_.takeDue(now)) claimAccount(connection);
}

// News of an account's row means one of three things here: a login waiting for it may try at once,
// a row nobody here uses is released, or an online player has to make way for a login on another
// server.
void Lobby::onSessionNews(const std::string& key, Clock::time_point now) {
    if (const auto waiting = loggingInByName_.find(key); waiting != loggingInByName_.end()) {
        // Only a login between two tries asks again; one whose claim or record is being read is
        // left to finish.
        if (claimRetriesDue_.contains(waiting->second)) claimAccount(waiting->second);
        return;
    }
    const auto online = byName_.find(key);
    if (online == byName_.end()) return store_.releaseAccount(key, {}); // a row left behind: nobody here holds it
    Player& player = players_.at(online->second);
    // An empty claim means there is no row to hand over, as for a bot or a player whose claim a
    // newer login inherited.
    if (player.handedOver || player.claim.empty()) return;
    // Set before the player is dropped, because the drop may be held back while the room saves,
    // and further news must not start it again.
    player.handedOver = true;
    logLine(LogLevel::Info, "game.login_elsewhere",
            "game: " + player.record.name + " logged in on another server; the connection here is dropped",
            {{"name", player.record.name}});
    // A player who is away has no connection to send the error to, so it only leaves.
    if (player.awayUntil) return leaveOnline(player.connection, now);
    reject(player.connection, ErrorCode::DuplicatedPlayer, now);
}

// What every login hears first: the record, the prices and the coin packs.
void Lobby::welcome(const Player& player, const PlayerRecord& record) {
    send(player, stateFrame(record));
    const Prices& prices = shop_.prices();
    send(player, eventFrame(EventCode::ItemPrices, {prices.bomb, prices.clover, prices.solution, prices.strength}));
    // The list is flat, each title followed by its coins: two packs make four values.
    std::vector<EventValue> packs;
    for (const CoinPack& pack : coinPacks()) {
        packs.emplace_back(pack.title);
        packs.emplace_back(pack.coins);
    }
    send(player, eventFrame(EventCode::CoinPacks, packs));
}

// A login with "k": the account's held seat (or its seat on a connection that still looks alive)
// becomes this connection's. False when there is none to take: the login goes on as a fresh one.
bool Lobby::resumeSeat(ConnectionId connection, std::string_view body, const std::string& account,
                       Clock::time_point now) {
    // A hold time of zero or less turns resuming off, and the login goes on as a fresh one.
    if (config_.seatHold.count() <= 0) return false;
    const auto named = byName_.find(nameKey(account));
    if (named == byName_.end()) return false;
    const auto found = players_.find(named->second);
    // Room 0 means no seat; roomOf() may not be called for such a player.
    if (found == players_.end() || found->second.room == 0) return false;
    Room& room = roomOf(found->second);
    endLogin(connection); // the seat's own path answers from here
    // The seat is not moved while its room saves. The login is set aside as the frame it came in,
    // and true is returned because the fresh login must not go on as well.
    if (room.state == RoomState::Saving) {
        Held login{connection, HeldKind::Frame, std::string(body)};
        if (withinHoldLimit(room, login)) room.held.push_back(std::move(login));
        return true;
    }
    if (!found->second.awayUntil) { // told as a second login tells it, and it hears nothing more
        outbox_.send(found->first, errorFrame(ErrorCode::DuplicatedPlayer));
        // Erased directly rather than through drop(), which would call forget() and give up the
        // very seat being taken over.
        sessions_.erase(found->first);
        outbox_.close(found->first);
    }
    // The hold's deadline is filed under the old connection; left there, it would still come due
    // after the player is back.
    heldSeatsDue_.cancel(found->first);
    // The player moves to a new key, its claim and seat with it. The room's seat, byName_ and the
    // session all refer to the player by connection or address, so all of them must change before
    // anything is sent.
    Player player = std::move(found->second);
    players_.erase(found);
    player.connection = connection;
    player.awayUntil.reset();
    player.speaksResume = true;
    room.seats[static_cast<std::size_t>(player.seat)] = connection;
    byName_[nameKey(player.record.name)] = connection;
    Player& seated = players_.emplace(connection, std::move(player)).first->second;
    // Linked only after the emplace, since the session keeps the address of the player's new
    // entry.
    sessions_.loggedIn(connection, *sessions_.find(connection), seated);
    putBack(seated, now);
    return true;
}

// The returning player hears where it is: the shop, the room, or the match as it stands now.
void Lobby::putBack(Player& player, Clock::time_point now) {
    Room& room = roomOf(player);
    Match* match = matchOf(player);
    logLine(LogLevel::Info, "game.seat_taken_back", "game: " + player.record.name + " took the held seat back",
            {{"name", player.record.name}});
    // During a match the match keeps its own copy of the record, and that is the one that becomes
    // the record at the end, so it is the one to show.
    welcome(player, match ? match->record(player.seat) : player.record);
    const bool shopping = player.status == SeatStatus::Shopping;
    // The value tells the client where it is: 3 in a match, 1 in the shop, 2 in the room.
    send(player, eventFrame(EventCode::Resumed, {match ? 3 : shopping ? 1 : 2}));
    send(player, eventFrame(EventCode::RoomNumber, {std::to_string(room.number)}));
    send(player, seatsFrame(room));
    send(player, eventFrame(EventCode::PlayersOnline, {static_cast<int>(players_.size())}));
    if (match) {
        send(player, screenFrame(ScreenCode::Match));
        // Rejoining may move the match's next deadline, so the room is scheduled again after it.
        match->rejoin(player.seat, now);
        scheduleRoom(room);
    } else if (shopping) {
        send(player, screenFrame(ScreenCode::Shop));
    }
    tellCompetitor(player, EventCode::CompetitorBack);
}

void Lobby::shoppingDone(Player& player, const ShoppingDoneRequest& request) {
    if (matchOf(player)) return;
    // When the visit is refused the player keeps the Shopping status.
    if (shop_.visit(player.record, player.connection, request)) player.status = SeatStatus::None;
}

void Lobby::purchase(Player& player) {
    // The match's copy of the record becomes the record at its end: it must hold the coins too.
    const std::int64_t credited = shop_.credit(player.record, player.connection);
    if (Match* match = matchOf(player); match && credited > 0) match->addCoins(player.seat, credited);
}

// A save failed: the player's copy, and the match's (whose record becomes the record at its end), go
// back to what is on disk. Only coins change while a match runs, so the match takes back their change.
void Lobby::rolledBack(const PlayerRecord& committed) {
    const auto online = byName_.find(nameKey(committed.name));
    if (online == byName_.end()) return;
    Player& player = players_.at(online->second);
    // The difference is taken before the record is overwritten. With 500 coins in memory and 300
    // committed, the match gets -200, which leaves what else changed its own count in place.
    if (Match* match = matchOf(player)) match->addCoins(player.seat, committed.coin - player.record.coin);
    player.record = committed;
}

void Lobby::chat(Player& player, const ChatRequest& request) {
    if (request.text.empty()) return;
    // Goes to both seats, so the sender gets its own line back too.
    toRoom(roomOf(player), eventFrame(EventCode::RoomChat, {player.seat, request.text}));
}

// The error is queued before drop() closes the connection; the other way round there would be no
// connection to send it on.
void Lobby::reject(ConnectionId connection, ErrorCode error, Clock::time_point now) {
    metrics().gameError(static_cast<int>(error));
    outbox_.send(connection, errorFrame(error));
    drop(connection, now);
}

// For connections the server ends. If the player's room is saving, the whole drop is held and
// nothing below happens yet, so callers cannot count on the player being gone on return.
void Lobby::drop(ConnectionId connection, Clock::time_point now) {
    Player* player = playerOf(connection);
    if (player && holdWhileSaving(player, {connection, HeldKind::Dropped, {}}, now)) return;
    abandonLogin(connection);
    if (player) {
        logLine(LogLevel::Info, "game.left", "game: " + player->record.name + " left", {{"name", player->record.name}});
        forget(connection, now);
    }
    // Closed only if there was a session, so dropping the same connection twice closes it once.
    if (sessions_.erase(connection)) outbox_.close(connection);
}

// For connections that ended by themselves: the seat is held if it can be, otherwise the player
// leaves as below.
void Lobby::onClosed(ConnectionId connection, Clock::time_point now) {
    if (!holdSeat(connection, now)) leaveOnline(connection, now);
}

// The counterpart of drop() for a connection that is already gone, or a player who is away: no
// close is asked for.
void Lobby::leaveOnline(ConnectionId connection, Clock::time_point now) {
    Player* player = playerOf(connection);
    if (player && holdWhileSaving(player, {connection, HeldKind::Closed, {}}, now)) return;
    abandonLogin(connection);
    if (player) {
        logLine(LogLevel::Info, "game.connection_ended", "game: " + player->record.name + "'s connection ended",
                {{"name", player->record.name}});
        forget(connection, now);
    }
    sessions_.erase(connection);
}

// The player stands up and is no longer online.
void Lobby::forget(ConnectionId connection, Clock::time_point now) {
    // The connection must have a player; the result is used unchecked.
    const auto player = players_.find(connection);
    privateCodes_.forgetConnection(connection);
    heldSeatsDue_.cancel(connection);
    // Standing up comes first, while the player's entry, name and claim are still whole for the
    // room's code to use.
    if (player->second.room != 0) leaveRoom(player->second, now);
    const auto named = byName_.find(nameKey(player->second.record.name));
    // The name may belong to a newer login by now. If connection 7's drop was held during a save
    // and connection 9 logged in meanwhile, forgetting 7 must leave the entry for 9.
    if (named != byName_.end() && named->second == connection) byName_.erase(named);
    // After the player's saves: the next server to load the record finds them.
    if (!player->second.claim.empty()) store_.releaseAccount(player->second.record.name, player->second.claim);
    // The session lets go of its pointer before the player is erased. A player who is away has no
    // session.
    if (Session* session = sessions_.find(connection)) sessions_.loggedOut(*session);
    players_.erase(player);
}

void Lobby::step(Clock::time_point now) {
    // An idle player hears why it is dropped; a connection that missed the login deadline is
    // closed without a word.
    for (const Sessions::Expired& expired : sessions_.takeExpired(now)) {
        if (expired.idle) outbox_.send(expired.connection, eventFrame(EventCode::TimeOut));
        metrics().dropped(expired.idle ? DropReason::Idle : DropReason::LoginDeadline);
        drop(expired.connection, now);
    }
    endHeldSeats(now);
    retryClaims(now);
    expirePrivateCodes(now);
    // Rooms are looked up by number, because an earlier drop or step in this same call may have
    // removed one.
    for (int number : roomsDue_.takeDue(now))
        if (Room* room = findRoom(number)) stepRoom(*room, now);
}

// Must cover each queue step() serves. A deadline left out would not wake the loop in time and
// would wait for some other one to fall due.
std::optional<Lobby::Clock::time_point> Lobby::nextDue() {
    std::optional<Clock::time_point> earliest;
    for (const auto due : {sessions_.nextDue(), heldSeatsDue_.next(), claimRetriesDue_.next(), privateCodes_.nextLapse(),
                           roomsDue_.next()})
        if (due && (!earliest || *due < *earliest)) earliest = due;
    return earliest;
}

std::vector<RoomView> Lobby::rooms(Clock::time_point now) {
    std::vector<RoomView> views;
    views.reserve(rooms_.size());
    for (const auto& [number, room] : rooms_) {
        RoomView& view = views.emplace_back();
        view.number = number;
        view.state = stateName(room->state);
        for (int seatIndex = 0; seatIndex < 2; ++seatIndex)
            if (const Player* player = playerAt(*room, seatIndex)) view.players.push_back(player->record.name);
        // Both tests are needed: a match may still exist while its room is saving, when its score
        // and clock are no longer running.
        if (room->match && room->state == RoomState::Playing) {
            view.scores = {room->match->score(0), room->match->score(1)};
            view.secondsLeft = room->match->secondsLeft(now);
        }
    }
    std::sort(views.begin(), views.end(), [](const RoomView& a, const RoomView& b) { return a.number < b.number; });
    return views;
}

bool Lobby::endMatchByOperator(int roomNumber) {
    Room* room = findRoom(roomNumber);
    // Only a running match can be ended; false tells the caller that the room is unknown or has
    // none, such as one already saving its result.
    if (!room || room->state != RoomState::Playing) return false;
    logLine(LogLevel::Info, "ops.end_match", "ops: the operator ends the match of room " + std::to_string(roomNumber),
            {{"room", roomNumber}});
    endMatch(*room, std::nullopt, MatchEnd::Operator, Clock::now());
    return true;
}

void Lobby::publishGauges() const {
    Metrics& m = metrics();
    // A player whose seat is held is online without a connection.
    m.playersOnline.Set(static_cast<double>(players_.size()));
    m.connectionsLoggedIn.Set(static_cast<double>(sessions_.loggedInCount()));
    // The connections not logged in yet: 10 sessions of which 7 are logged in give 3.
    m.connectionsConnected.Set(static_cast<double>(sessions_.size() - sessions_.loggedInCount()));
    m.roomsOpen.Set(roomsByState_[static_cast<std::size_t>(RoomState::Open)]);
    m.roomsCountdown.Set(roomsByState_[static_cast<std::size_t>(RoomState::Countdown)]);
    m.roomsPlaying.Set(roomsByState_[static_cast<std::size_t>(RoomState::Playing)]);
    m.roomsSaving.Set(roomsByState_[static_cast<std::size_t>(RoomState::Saving)]);
    m.draining.Set(draining_ ? 1 : 0);
}

void Lobby::shutdown(Clock::time_point now) {
    // Leaves through drop(), so pending logins and players give back their rows, and a player
    // whose room is saving may be held until that is done.
    for (ConnectionId connection : sessions_.connections()) drop(connection, now);
}

// The single test for being in a match. Null covers both a player without a seat and one seated
// but not playing, and callers take it to mean that match requests do not apply.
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

Player* Lobby::playerAt(const Room& room, int seatIndex) {
    const auto& connection = room.seats[static_cast<std::size_t>(seatIndex)];
    return connection ? playerOf(*connection) : nullptr;
}

// The pointer holds only until forget() or resumeSeat() erases the entry, so it must not be kept
// across a call that may drop the player.
Player* Lobby::playerOf(ConnectionId connection) {
    const auto found = players_.find(connection);
    return found == players_.end() ? nullptr : &found->second;
}

// Valid for a seated player only, as the pointer is not checked; where a player may have no room,
// test `room` against 0 first.
Room& Lobby::roomOf(const Player& player) {
    return *player.seatedIn;
}

Room* Lobby::findRoom(int number) {
    const auto found = rooms_.find(number);
    return found == rooms_.end() ? nullptr : found->second.get();
}

} // namespace server
