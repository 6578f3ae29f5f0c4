#pragma once
// Match: one online match between the two seats of a room, refereed here. The server places the
// objects (a built-in level), answers each shot with the first free object its own shot line meets
// (whatever the client listed), awards points and bag items when the hook is back, lets a bomb destroy
// the object on the hook, sets off TNT by the tables the clients sent (each entry checked against the
// map), and keeps the clock. It knows nothing of sockets or the store: events go to a MatchSink, and
// the room turns the outcome into records.
//
// Per seat, the hook:
//   | state    | event                          | next     | sent                          |
//   | Swinging | shoot                          | Out      | 204 or 205 to both            |
//   | Out      | throwBomb (object on the hook) | Out      | 208 to the other seat         |
//   | Out      | pulled, not before soonestBack | Swinging | 206 or 207 to both, when any  |
//   | Out      | pulled before soonestBack      | Held     | nothing yet                   |
//   | Held     | soonestBack comes              | Swinging | 206 or 207; then the shot it  |
//   |          |                                |          | kept, if any, is taken        |
//   | Held     | shoot (the first)              | Held     | nothing yet: kept for then    |
//   | Swinging | pulled, throwBomb              | Swinging | nothing (a stray request)     |
//   | Out      | shoot                          | Out      | nothing (the hook is busy)    |
//   | Out      | no pulled by its deadline      | Swinging | nothing; its object is lost   |
// soonestBack: the shortest honest trip of that shot (the claw's first touch, the weight at the seat's
// strength, 60 frames a second), less kLatencyShare of it for the network's unevenness. A client that
// says its hook is back sooner is held to that moment, not refused: a fast device still scores.
// The deadline: the longest an honest hook can take to come back from that shot (see hookDeadline).
// A client drops a shot whose answer comes more than 3 s after the tap and never sends its pulled;
// without the deadline the seat could never shoot again.
// The match: Playing from begin() until step() reports the time up or the room ends it.
//
// Game loop thread only.

#include "common/game/MapLayout.h"
#include "server/game/Geometry.h"
#include "server/game/Protocol.h"
#include "server/store/Records.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Where a match's events go; seat 0 or 1.
class MatchSink {
public:
    virtual void toSeat(int seat, const std::string& frame) = 0;
    void toBoth(const std::string& frame) {
        toSeat(0, frame);
        toSeat(1, frame);
    }

protected:
    ~MatchSink() = default;
};

// The end of a match as the room records it.
struct MatchOutcome {
    std::optional<int> winner; // nothing for a draw
    std::array<int, 2> scores{};
    std::array<PlayerRecord, 2> records; // the totals after the match, items cleared
};

// One match on one map.
class Match {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kClockPeriod{5}; // between time corrections
    static constexpr int kPointsPerCoin = 10;               // a match's score also pays coins

    // A device drawing at half the frame rate still brings its hook back in time.
    static constexpr double kSlowDeviceFactor = 2.0;
    // The answer's way to the client and the pulled's way back; a client drops a shot whose answer
    // takes longer than its 3 s lock, so the trip of any answer it takes starts within this.
    static constexpr std::chrono::milliseconds kNetworkGrace{3000};
    // The share of the shortest honest trip a pulled may come early: frames and packets do not
    // arrive evenly.
    static constexpr double kLatencyShare = 0.1;

    // `earlyShare`: kLatencyShare, or 1 to take every pulled at once (tests that are not about time).
    Match(const MMap& level, int seconds, std::array<PlayerRecord, 2> players, MatchSink& sink,
          std::chrono::milliseconds networkGrace = kNetworkGrace, double earlyShare = kLatencyShare);

    // Set-up, strengths, the map and the start, to both seats.
    void begin(Clock::time_point now);

    // The match again, to one seat whose player came back: set-up with the time left, strengths, the
    // objects left, both scores, the start and the time left.
    void rejoin(int seat, Clock::time_point now);

    void shoot(int seat, const ShootRequest& shot, Clock::time_point now);
    void pulled(int seat, Clock::time_point now);
    void throwBomb(int seat, Clock::time_point now);
    void scanTnts(int seat, const ScanTntsRequest& table);
    void emotion(int seat, int emotion);
    void objectsLeft(int seat);
    // Coins credited to the seat's player while the match runs (the record at the end holds them).
    void addCoins(int seat, std::int64_t coins) { this->seat(seat).record.coin += coins; }

    // Scores a held pulled whose moment has come, frees a hook whose pulled is overdue, sends the time
    // left now and then; true once the time is up.
    bool step(Clock::time_point now);
    // The next moment step() has something to do; before it, step() changes nothing.
    Clock::time_point nextDue() const;
    // Scores decide unless `winner` is forced (a surrender, a player gone).
    MatchOutcome outcome(std::optional<int> winner) const;
    // The end event, the new totals and the wins, to both seats.
    void announce(const MatchOutcome& outcome);

    int score(int seat) const { return seats_[static_cast<std::size_t>(seat)].score; }
    int secondsLeft(Clock::time_point now) const;
    // The seat's record as the match has changed it (bombs, coins and items).
    const PlayerRecord& record(int seat) const { return seats_[static_cast<std::size_t>(seat)].record; }
    // Ids of the objects not yet taken or destroyed, in map order.
    std::vector<std::string> leftIds() const;

private:
    enum class ObjectState { Free, Hooked, Gone };
    struct MatchObject {
        std::string id;
        char kind;
        Box box;
        ObjectState state = ObjectState::Free;
    };
    enum class HookState { Swinging, Out, Held };
    struct Seat {
        PlayerRecord record; // bombs, coins and items change during the match
        int score = 0;
        HookState hook = HookState::Swinging;
        std::optional<std::size_t> onHook;    // the object the hook brings back
        Clock::time_point shotAt{};           // while Out or Held: when the answer went out
        HookTrip trip;                        // while Out or Held: the shortest honest trip
        Clock::time_point backBy{};           // while Out: a pulled after this finds the hook freed
        std::optional<ShootRequest> keptShot; // while Held: the shot sent after the early pulled
    };

    std::optional<std::size_t> find(std::string_view id) const;
    std::optional<std::size_t> choose(int seat, const ShootRequest& shot) const;
    HookTrip shortestTrip(int seat, int angle, std::optional<std::size_t> target) const;
    Clock::time_point hookDeadline(int seat, int angle, std::optional<std::size_t> target, Clock::time_point now) const;
    Clock::time_point soonestBack(const Seat& seat) const;
    std::string strengthsFrame() const;
    std::string mapFrame() const;
    void fire(int seat, const ShootRequest& shot, Clock::time_point now);
    void bringBack(int seat);
    void settle(int seat, Clock::time_point now);
    void freeOverdueHook(int seat, Clock::time_point now);
    void explode(std::size_t tnt);
    std::vector<std::size_t> reachOf(std::size_t tnt) const;
    void award(int seat, std::size_t object);
    void awardBag(int seat, const MatchObject& bag);
    Seat& seat(int index) { return seats_[static_cast<std::size_t>(index)]; }

    MMap level_;
    int seconds_;
    MatchSink& sink_;
    std::chrono::milliseconds networkGrace_;
    double earlyShare_;
    std::vector<MatchObject> objects_;
    std::array<Seat, 2> seats_;
    // Per TNT (by object index): the checked members the clients' tables gave it.
    std::vector<std::vector<std::size_t>> tntTables_;
    std::vector<bool> tntTabled_;
    Clock::time_point endsAt_{};
    Clock::time_point nextClock_{};
};

} // namespace server
