#pragma once
// BotPlayer: the mind of a computer competitor. It reads the same events a client reads and answers
// with the same request bodies a client sends, each due at a human-like moment; it owns no socket
// and no clock. The bot host inside the server feeds it the lobby's frames, and the load client
// feeds it a real connection's frames, so both play by exactly the protocol's rules.
//
//   | phase    | event                             | next     | requests, later                      |
//   | Shop     | screen 2, or own 103 after a match| Shop     | shoppingDone (sometimes buying)      |
//   | Shop     | own 104                           | Room     | ready                                |
//   | Room     | 203 match start                   | Match    | scanTNTs when TNT lies on the map;   |
//   |          |                                   |          | a shot                               |
//   | Match    | own 204 / 205                     | Match    | pulled after the hook's real time    |
//   |          |                                   |          | (a bomb first, now and then, at a    |
//   |          |                                   |          | heavy stone); the next shot after it |
//   | Match    | own 206 worth a lot               | Match    | a glad emotion, sometimes            |
//   | Match    | 209 match end                     | Shop     | shopping                             |
//   | any      | 106 competitor left, "c" error    | Gone     | logOut (once)                        |
//
// Times: seconds of the match clock, multiplied by `pace` (1 plays at a human's speed; a load test
// plays faster). One thread at a time; the owner serialises calls.

#include "common/net/MessageCodec.h"
#include "server/game/Geometry.h"
#include "server/game/Protocol.h"

#include <chrono>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// How well a bot plays.
enum class BotLevel { Easy, Hard };

// One computer player.
class BotPlayer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxAimAngle = 75; // degrees; the swing turns back near 80
    static constexpr int kGoodCatchPoints = 300;

    BotPlayer(std::string name, BotLevel level, std::uint32_t seed, double pace = 1.0);

    // One event as decoded by msgToJSON (a map); anything it does not understand is passed over.
    void onEvent(const rapidjson::Value& event, Clock::time_point now);
    // One framed event (2-byte length, then the body), as a connection carries it.
    void onFrame(std::string_view frame, Clock::time_point now);
    // The request bodies due by `now`, in order, removed from the queue.
    std::vector<std::string> takeDue(Clock::time_point now);
    // When the next request falls due; nothing when none waits.
    std::optional<Clock::time_point> nextDue() const;

    const std::string& name() const { return name_; }
    // Once it has said goodbye (or was told to go) it plays no more.
    bool gone() const { return phase_ == Phase::Gone; }
    int seat() const { return seat_; }

private:
    enum class Phase { Shop, Room, Match, Gone };
    enum class MapObjectState { Free, Hooked, Gone };
    struct MapObject {
        std::string id;
        Box box;
        MapObjectState state = MapObjectState::Free;
    };
    struct Scheduled {
        Clock::time_point due;
        std::string body;
        bool hookBack = false; // a pulled: the bot aims again once it is sent
    };
    struct Aim {
        int angle = 0;
        std::size_t first = 0; // the object the line meets first
        double reach = 0.0;    // design points from the rest point to where the hook touches it
    };

    void onMatchEvent(int code, const rapidjson::Value& data, Clock::time_point now);
    void onRoomEvent(int code, const rapidjson::Value& data, Clock::time_point now);
    void readSeats(const rapidjson::Value& data);
    void readMap(const rapidjson::Value& data);
    void startMatch(Clock::time_point now);
    void ownShotAnswered(const rapidjson::Value& data, bool caught, Clock::time_point now);
    void objectTaken(std::string_view id);
    void objectsLeft(const rapidjson::Value& data);
    void goShopping(Clock::time_point now);
    void leave(Clock::time_point now);

    void planShot(Clock::time_point now);
    std::optional<Aim> firstOnLine(int angle) const;
    double worth(const MapObject& object) const;
    double pullSeconds(double reach, double weight) const;
    std::string tntTable() const;

    void schedule(Clock::time_point now, double seconds, std::string body, bool hookBack = false);
    void hookBack(Clock::time_point now, double seconds);
    Emotion gladEmotion();
    double between(double low, double high);
    bool chance(double probability);
    MapObject* findObject(std::string_view id);

    std::string name_;
    BotLevel level_;
    std::mt19937 random_;
    double pace_;
    Phase phase_ = Phase::Shop;
    int seat_ = 0;
    int coins_ = 0, bombs_ = 0;
    int bombPrice_ = 0;
    bool strong_ = false;   // the strength item this match
    bool leftCheck_ = false; // a TNT went off: ask for the objects left when the hook is back
    std::vector<MapObject> objects_;
    std::deque<Scheduled> queue_; // kept in due order
};

} // namespace server
