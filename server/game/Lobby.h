#pragma once
// Lobby: everything the game server knows about the players online — the sessions, the two-seat rooms
// with matchmaking, the shop, the chat, the countdown and the matches — fed with checked requests and
// stepped by the loop's timer at its next deadline (nextDue). It coordinates its parts: Sessions (connections and their time-outs),
// Matchmaker (who waits alone), Room and its table below (Lobby's rooms part, LobbyRooms.cpp), Shop,
// held seats (LobbySeatHolds.cpp), private rooms (PrivateCodes, LobbyPrivateRooms.cpp). A step
// touches only what is due: every time-out waits in a deadline queue (the login deadline and the idle
// time-out in Sessions, the countdowns and the matches' own moments by room, the held seats by player,
// the private codes in PrivateCodes). It never touches a socket: frames go out through an Outbox, and the
// store keeps what must outlive the process. Saves are queued (GameStore) and the answer that reports
// one goes out when it is committed: 104 after a shop visit, 105 after a credit, the match's end (209,
// 212, 215) after its records; an answer that reports nothing new waits behind the player's saves, so
// a player's answers keep their order.
//
// A session: Connected (10 s to log in) -> LoggingIn -> LoggedIn (seated in a room) -> gone. A request
// other than the login before it, any request while the login is read (before its answer), a second
// login, or any request that is refused drops the connection with the error code ("c"). A logged-in
// player who does nothing for the idle time-out gets 111 and is dropped:
// only a request that can change something counts (not the same request again, not a match's request
// outside a match, not the time-out's suspension), and a coin purchase's time (up to the longest
// purchase) does not count.
//
// A login, off the loop (GameStore's readers): its token is read; a held seat is taken back (below);
// else an older login of the account here — logged in, or still logging in — gets 200 ("c") and is
// closed, its match or room ended as a leave, and its session row passes to this login; else the row
// is claimed for this server (over PostgreSQL once every change queued so far is committed). Then the
// record and the purchases waiting are read, and the login is answered. A session that ends meanwhile
// hears nothing and gives its claim back. While another server holds the row, the claim is tried again
// every kClaimRetry and whenever the cluster says so (onSessionNews): that server drops its player,
// commits its record, gives the row up, and only then is the record read here; a server whose lease
// ran out is taken over at once. A logged-in player gives its row up when it leaves, after its saves.
// The server's own bots play here only and claim no row.
//
// A room (the table kRoomMachine in LobbyRooms.cpp; an event not in it for the state is refused and
// logged as an error):
//   | state     | event                                  | next      |
//   | Open      | both seated players ready              | Countdown | 107 [3] to both
//   | Open      | a player stands up                     | Open      |
//   | Countdown | the deadline                           | Playing   | "h" 3, 200, 202, 201, 203
//   | Countdown | a player goes shopping, away or leaves | Open      |
//   | Playing   | time up, surrender, a player leaves    | Saving    | records queued; both shopping
//   | Saving    | the records committed                  | Open      | 209, 212, 215 (an error when not)
// While a room is Saving, what its players send and their leaving wait in the room and are replayed
// once the end is announced: everyone hears the end first, as if the save had been instant. A player
// whose waiting frames pass kMaxHeldBytes is dropped. A player who leaves a match ends it, and their
// leaving waits the same way.
// A held seat (resume): when the connection of a player whose login carried "k" ends by itself (not a
// log-out, a refusal or a time-out), the player keeps its seat, its room and its match for seatHold:
//   | seat      | event                                     | next      |
//   | Connected | the connection ends (room not Saving)     | Away      | 700 to a competitor that speaks resume;
//   |           |                                           |           | a Countdown stops (room Open, not ready)
//   | Away      | a login with "k" on a new connection      | Connected | the login's events, 702 [where], the
//   |           |                                           |           | room (109, 100), the screen; in a match
//   |           |                                           |           | 200 (time left), 202, 201 (objects left),
//   |           |                                           |           | 703 scores, 203, 214; 701 to the competitor
//   | Away      | seatHold passes (endHeldSeats)            | gone      | as a leave: a match is lost
//   | Away      | a login without "k"                       | gone      | as a leave, then a fresh login
// A login with "k" while the older connection still looks alive (a phone's network went away and the
// server has not noticed) takes the seat over the same way; the older connection gets 200 ("c") and is
// closed, as a second login's older connection, so a second device does not take the seat back.
// A resume into a Saving room waits with the room's held frames. The match meanwhile runs on: the
// clock, the competitor's shots; the away seat's hook, if out, is freed on return and its object lost
// (as a hook whose pulled is overdue), since the client that shot it no longer knows of it.
// A waiting player (alone in an Open room) is paired with the next one to log in or look for another
// competitor, the one who has waited longest first; a player who leaves sits down in another room.
// A player who leaves when its competitor does (a bot) is never waited with: it is about to go.
// A private room (asked for with 160) is never offered to matchmaking, so neither a stranger nor a bot
// sits down there: only a player who sends its code (161) while one seat is free. Its code and the
// limits on wrong tries are PrivateCodes'; a room whose code lapsed stays private, and asking again
// there gives it a new code.
//
// Game loop thread only.

#include "common/game/MapLayout.h"
#include "server/game/DeadlineQueue.h"
#include "server/game/Match.h"
#include "server/game/Matchmaker.h"
#include "server/game/Outbox.h"
#include "server/game/Player.h"
#include "server/game/PrivateCodes.h"
#include "server/game/Protocol.h"
#include "server/game/Room.h"
#include "server/game/Sessions.h"
#include "server/game/Shop.h"
#include "server/game/TransitionTable.h"
#include "server/ops/Metrics.h"
#include "server/store/GameStore.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

// The lobby's tunables; the program fills them from its options, tests shorten them.
struct LobbyConfig {
    int matchSeconds = 0; // 0: each level's own time
    int firstLevel = 0;   // index of the first level played; the next match plays the next one
    std::chrono::seconds idleTimeout{300};     // without a request that changes something
    std::chrono::seconds longestPurchase{600}; // that a coin purchase may suspend the idle time-out
    std::chrono::seconds loginDeadline{10};
    std::chrono::seconds countdown{3};
    // How long a dropped player's seat is held for a resume (0: never held; a drop is a leave).
    std::chrono::seconds seatHold{30};
    std::chrono::seconds privateCodeLifetime{600}; // a private room's wait for a second player
    std::chrono::milliseconds pulledGrace = Match::kNetworkGrace; // added to every hook's deadline
    double pulledEarlyShare = Match::kLatencyShare; // of the shortest honest trip a pulled may come early
    Prices prices;
};

// One room as the operator's console shows it.
struct RoomView {
    int number = 0;
    std::vector<std::string> players; // names, by seat
    std::string state;                // open, countdown, playing, saving
    std::array<int, 2> scores{};      // while a match is on
    int secondsLeft = 0;              // while a match is on
};

// The players, rooms and matches of one game server.
class Lobby {
public:
    using Clock = std::chrono::steady_clock;
    using RoomMachine = TransitionTable<RoomState, RoomEvent, Lobby, Room&, Clock::time_point>;
    // The room machine's rows (the table above).
    static const RoomMachine kRoomMachine;
    // What one connection's frames may take while its room saves a match's end: a few times the
    // largest frame, far above what a client sends on the result screen.
    static constexpr std::size_t kMaxHeldBytes = 256 * 1024;
    // How often a login tries again to claim a session row another server holds.
    static constexpr std::chrono::milliseconds kClaimRetry{250};

    Lobby(GameStore& store, Outbox& outbox, LobbyConfig config);
    ~Lobby();

    void onConnected(ConnectionId connection, Clock::time_point now, PeerKind kind = PeerKind::Game);
    void onFrame(ConnectionId connection, std::string_view body, Clock::time_point now);
    // The connection is gone (closed by the client, or after close()): the player leaves.
    void onClosed(ConnectionId connection, Clock::time_point now);
    // Another server wants the account's session row (its player here is handed over) or gave it up
    // (a login here waiting for it tries again). `nameKey` is nameKey() of the account.
    void onSessionNews(const std::string& nameKey, Clock::time_point now);
    // Handles what is due by `now`: time-outs, countdowns, the matches' moments, held seats, codes.
    void step(Clock::time_point now);
    // When step() next has something to do; nothing when nothing waits.
    std::optional<Clock::time_point> nextDue();
    // Ends every match by its scores; their ends go out once the records are committed.
    void endMatches();
    // Closes every connection (after endMatches() and its saves).
    void shutdown(Clock::time_point now);

    // How many players have sat alone in an open room since `since` or longer, counting up to `limit`.
    // The next player seated joins the one who has waited longest.
    std::size_t lonePlayersSince(Clock::time_point since, std::size_t limit) const {
        return matchmaker_.waitingSince(since, limit);
    }

    std::size_t playersOnline() const { return players_.size(); }
    std::size_t roomCount() const { return rooms_.size(); }

    // The operator's view and actions. Draining starts no new match; running ones end as usual.
    std::vector<RoomView> rooms(Clock::time_point now);
    // False when the room has no match in progress.
    bool endMatchByOperator(int roomNumber);
    void drain() { draining_ = true; }
    bool draining() const { return draining_; }
    // Sets the gauges of players, connections and rooms (the loop's step).
    void publishGauges() const;

private:
    // A login between its request and its answer; it outlives its session until its reads come back.
    struct PendingLogin {
        LoginRequest request;
        std::string body;
        std::string account; // once its token is read
        std::string claim;   // once its session row is this server's
        bool local = false;  // a bot's: it claims no row
    };

    void dispatch(ConnectionId connection, Session& session, std::string_view body, const Request& request,
                  Clock::time_point now);
    void login(ConnectionId connection, std::string_view body, const LoginRequest& request, Clock::time_point now);
    void tokenRead(ConnectionId connection, const std::optional<GameStore::TokenOwner>& read, Clock::time_point now);
    void claimAccount(ConnectionId connection);
    void claimRead(ConnectionId connection, const std::string& account, const std::optional<GameStore::ClaimRead>& read,
                   Clock::time_point now);
    void loginRead(ConnectionId connection, const std::optional<GameStore::LoginRead>& read, Clock::time_point now);
    void loginFailed(ConnectionId connection);
    void endLogin(ConnectionId connection);
    void abandonLogin(ConnectionId connection);
    void retryClaims(Clock::time_point now);
    void welcome(const Player& player, const PlayerRecord& record);
    bool holdSeat(ConnectionId connection, Clock::time_point now);
    bool resumeSeat(ConnectionId connection, std::string_view body, const std::string& account, Clock::time_point now);
    void putBack(Player& player, Clock::time_point now);
    void tellCompetitor(const Player& player, EventCode code);
    void endHeldSeats(Clock::time_point now);
    void rearmHeldSeats(const std::vector<ConnectionId>& seated);
    void leaveOnline(ConnectionId connection, Clock::time_point now);
    void plain(Player& player, RequestCode code, Clock::time_point now);
    void shoppingDone(Player& player, const ShoppingDoneRequest& request);
    void purchase(Player& player);
    void rolledBack(const PlayerRecord& committed);
    void chat(Player& player, const ChatRequest& request);
    void leaveGame(Player& player, LeaveMode mode, Clock::time_point now);
    void createPrivateRoom(Player& player, Clock::time_point now);
    void joinPrivateRoom(Player& player, const JoinPrivateRoomRequest& request, Clock::time_point now);
    void refusePrivateRoom(const Player& player, PrivateRoomRefusal why);
    void sendPrivateCode(const Player& player, const std::string& code);
    void expirePrivateCodes(Clock::time_point now);
    Match* matchOf(const Player& player);

    void reject(ConnectionId connection, ErrorCode error, Clock::time_point now);
    void drop(ConnectionId connection, Clock::time_point now);
    void seat(Player& player, int excludedRoom, Clock::time_point now);
    Room& newRoom(Clock::time_point now);
    void seatIn(Player& player, Room& room);
    // Leaves the player's room for `target`, or for where matchmaking seats it when null.
    void move(Player& player, Room* target, Clock::time_point now);
    void waitAlone(Room& room, const Player& remaining, Clock::time_point now);
    void closeRoom(Room& room);
    void leaveRoom(Player& player, Clock::time_point now);
    void findAnother(Player& player, Clock::time_point now);
    void ready(Player& player, Clock::time_point now);

    // The room machine: fire() moves a room by its table; the rest are the table's transitions.
    bool fire(Room& room, RoomEvent event, Clock::time_point now);
    void startCountdown(Room& room, Clock::time_point now);
    void startMatch(Room& room, Clock::time_point now);
    void stopCountdown(Room& room, Clock::time_point now);
    void saveRecords(Room& room, Clock::time_point now);
    void announceEnd(Room& room, Clock::time_point now);
    // Ends the room's match: `winner` forced (else by scores), recorded as `how`.
    void endMatch(Room& room, std::optional<int> winner, MatchEnd how, Clock::time_point now);
    void matchSaved(int roomNumber, bool committed);
    // When the room next needs its step: its countdown's end, or its match's next moment.
    void scheduleRoom(const Room& room);
    void stepRoom(Room& room, Clock::time_point now);

    bool holdWhileSaving(Player* player, Held held, Clock::time_point now);
    bool withinHoldLimit(Room& room, const Held& held);
    void replay(const Held& held);

    void send(const Player& player, std::string frame);
    void toRoom(const Room& room, const std::string& frame);
    void sendSeats(const Room& room);
    std::string seatsFrame(const Room& room);
    Player* playerAt(const Room& room, int seat);
    Player* playerOf(ConnectionId connection);
    Room& roomOf(const Player& player);
    Room* findRoom(int number);
    void forget(ConnectionId connection, Clock::time_point now);

    GameStore& store_;
    Outbox& outbox_;
    LobbyConfig config_;
    std::vector<MMap> levels_;
    int nextLevel_;
    int nextRoomNumber_ = 1;
    Sessions sessions_;
    Shop shop_;
    std::unordered_map<ConnectionId, Player> players_; // a player's address never moves
    std::unordered_map<std::string, ConnectionId> byName_; // logged-in players by lower-case account name
    std::unordered_map<ConnectionId, PendingLogin> logins_;
    std::unordered_map<std::string, ConnectionId> loggingInByName_; // logins past their token, by lower-case name
    DeadlineQueue<ConnectionId> claimRetriesDue_; // logins waiting for another server to let go
    std::unordered_map<int, std::unique_ptr<Room>> rooms_; // by room number; a room's address never moves
    std::array<int, kRoomStates> roomsByState_{};
    Matchmaker matchmaker_;
    DeadlineQueue<int> roomsDue_;               // countdowns and matches, by room number
    DeadlineQueue<ConnectionId> heldSeatsDue_;  // away players, by the connection they are kept under
    bool draining_ = false;
    PrivateCodes privateCodes_;
};

} // namespace server
