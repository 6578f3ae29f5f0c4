/*
 * Plays one side of a match by reading the server's frames and queueing timed requests in answer.
 * Each frame updates what the bot knows (seat, coins, bombs, map, phase); nothing is sent from
 * here, as request bodies wait in queue_, sorted by due time, until takeDue hands them to the
 * caller. A match runs as a chain: planShot queues a shot, the server's answer queues the hook's
 * return, and taking that return from the queue plans the next shot. A break in the chain leaves
 * the hook idle for the rest of the match. Entering Phase::Gone ends all reading of frames.
 */
#include "server/bot/BotPlayer.h"

#include "common/game/MapLayout.h"
#include "common/game/ObjKinds.h"
#include "common/net/Frame.h"
#include "common/net/JsonRead.h"
#include "common/net/RequestTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace server {

namespace {
// What sets the two levels apart; every time is in seconds of the match clock.
struct LevelTraits {
    double aimLow, aimHigh;  // from the hook at rest to the shot: the swing must come round
    double missChance;       // the shot goes a few degrees wide
    int choiceSpread;        // picks among this many of the best lines
    double shopChance;       // buys a bomb in the shop
    double bombChance;       // bombs a heavy stone on the hook
    double emotionChance;    // after a good catch
};
// In field order: the easy bot aims for 1.8 to 4 seconds, misses 30 shots in 100 and picks among
// its four best lines. The hard one, with a spread of 1, always picks the best line.
constexpr LevelTraits kEasy{1.8, 4.0, 0.30, 4, 0.3, 0.3, 0.5};
constexpr LevelTraits kHard{0.9, 2.2, 0.08, 1, 0.6, 0.8, 0.7};

const LevelTraits& traitsOf(BotLevel level) {
    return level == BotLevel::Hard ? kHard : kEasy;
}

constexpr int kMissLow = 5, kMissHigh = 12;                   // degrees wide of a missed aim
// Stands in for practiceValue in worth(), so bags compete with other objects on one scale.
constexpr double kBagWorth = 150.0;                           // what a bag seems worth, in points
constexpr double kBombDelay = 0.4;                            // seconds after the catch
constexpr std::array kGladEmotions{Emotion::Smile, Emotion::Laugh, Emotion::Love}; // after a good catch

// `array` must be an array, which onEvent sees to. Callers that update a count pass its present
// value as fallback, so a short or odd message leaves the count alone. The plain -1 equals neither
// seat that readSeats assigns.
int intAt(const rapidjson::Value& array, rapidjson::SizeType index, int fallback = -1) {
    return index < array.Size() && array[index].IsInt() ? array[index].GetInt() : fallback;
}

// The view points into the parsed message and must not outlive it; whatever is kept has to be
// copied.
std::string_view textAt(const rapidjson::Value& array, rapidjson::SizeType index) {
    if (index >= array.Size() || !array[index].IsString()) return {};
    return {array[index].GetString(), array[index].GetStringLength()};
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
} // namespace

BotPlayer::BotPlayer(std::string name, BotLevel level, std::uint32_t seed, double pace)
    : name_(std::move(name)), level_(level), random_(seed), pace_(pace) {}

// The length check comes first because the subtraction below is unsigned and would wrap for a
// frame shorter than its header.
void BotPlayer::onFrame(std::string_view frame, Clock::time_point now) {
    if (frame.size() < kFrameHeaderLength) return;
    const MessageDocument event = msgToJSON(frame.data() + kFrameHeaderLength, frame.size() - kFrameHeaderLength);
    if (!event.parseFailed()) onEvent(event, now);
}

// Handles an event by the first key it finds, in the order c, s, h, r, and ignores the rest of it.
// Once the bot is Gone no event can bring it back or queue anything.
void BotPlayer::onEvent(const rapidjson::Value& event, Clock::time_point now) {
    if (phase_ == Phase::Gone || !event.IsObject()) return;
    if (json::member(event, "c")) { // the server drops this connection
        phase_ = Phase::Gone;
        queue_.clear();
        return;
    }
    if (const auto* state = json::member(event, "s"); state && state->IsArray()) {
        coins_ = intAt(*state, 0, coins_);
        bombs_ = intAt(*state, 1, bombs_);
        return;
    }
    if (const auto* screen = json::member(event, "h"); screen && screen->IsInt()) {
        if (screen->GetInt() == static_cast<int>(ScreenCode::Shop)) goShopping(now);
        return;
    }
    const auto* code = json::member(event, "r");
    const auto* data = json::member(event, "d");
    if (!code || !code->IsInt()) return;
    // An event without data is handled as one with an empty array, so the handlers need no null
    // check and their fallbacks apply. Static, since `values` is a reference.
    static const rapidjson::Value kNoData(rapidjson::kArrayType);
    const rapidjson::Value& values = data && data->IsArray() ? *data : kNoData;
    // Relies on the order of EventCode: every code from MatchSetup up goes to onMatchEvent, every
    // lower one to onRoomEvent. A new code has to be handled on its side of that border.
    if (code->GetInt() >= static_cast<int>(EventCode::MatchSetup)) return onMatchEvent(code->GetInt(), values, now);
    onRoomEvent(code->GetInt(), values, now);
}

void BotPlayer::onRoomEvent(int code, const rapidjson::Value& data, Clock::time_point now) {
    switch (static_cast<EventCode>(code)) {
    case EventCode::RoomJoin: return readSeats(data);
    case EventCode::ItemPrices: bombPrice_ = intAt(data, 0, bombPrice_); return;
    case EventCode::PlayerShopping:
        // The event may be about either seat; only the bot's own counts, and not while a match
        // runs.
        if (intAt(data, 0) == seat_ && phase_ != Phase::Match) goShopping(now);
        return;
    case EventCode::ShoppingResult:
        coins_ = intAt(data, 1, coins_);
        bombs_ = intAt(data, 2, bombs_);
        // The purchase is settled, so the bot is back in the room and reports ready after a short
        // human-looking pause.
        phase_ = Phase::Room;
        return schedule(now, between(1.0, 2.5), requestBody(RequestCode::Ready));
    case EventCode::CompetitorLeft: return leave(now);
    default: return;
    }
}

void BotPlayer::onMatchEvent(int code, const rapidjson::Value& data, Clock::time_point now) {
    // Means something only for events that start with a seat: shots, points and bag items. In
    // Totals the first value is the coins, so `own` is not consulted there.
    const bool own = intAt(data, 0) == seat_;
    switch (static_cast<EventCode>(code)) {
    case EventCode::MatchSetup:
        objects_.clear();
        // Requests left from before belong to a map that no longer exists.
        queue_.clear();
        return;
    case EventCode::Strengths: {
        // The flag of seat 0 is at index 1 and that of seat 1 at index 3. It may come as true or
        // as the number 1; both count.
        const rapidjson::SizeType at = seat_ == 0 ? 1 : 3;
        strong_ = at < data.Size() && ((data[at].IsBool() && data[at].GetBool()) || intAt(data, at) == 1);
        return;
    }
    case EventCode::MatchMap: return readMap(data);
    case EventCode::MatchStart: return startMatch(now);
    case EventCode::ShotMissed:
    case EventCode::ShotCatch:
        // Only the bot's own shot during a match drives the hook. A competitor's catch just takes
        // the object off the map, and a competitor's miss changes nothing.
        if (own && phase_ == Phase::Match) return ownShotAnswered(data, code == int(EventCode::ShotCatch), now);
        if (code == int(EventCode::ShotCatch)) objectTaken(textAt(data, 2));
        return;
    case EventCode::Points:
        if (own && intAt(data, 2) >= kGoodCatchPoints && chance(traitsOf(level_).emotionChance))
            schedule(now, between(0.3, 1.0), requestBody(RequestCode::Emotion, static_cast<int>(gladEmotion())));
        return;
    case EventCode::BagItem:
        if (own) bombs_ = intAt(data, 3, bombs_);
        return;
    case EventCode::ObjectsLeft: return objectsLeft(data);
    case EventCode::MatchEnd:
        phase_ = Phase::Shop;
        // Clears before scheduling, so that a pending shot or hook return is dropped and the
        // shopping request is the only one left.
        queue_.clear();
        return schedule(now, between(2.0, 4.0), requestBody(RequestCode::Shopping));
    case EventCode::Totals:
        coins_ = intAt(data, 0, coins_);
        bombs_ = intAt(data, 1, bombs_);
        return;
    default: return;
    }
}

// "seat,name,status,wins" per seated player; the bot finds its own seat by its name.
void BotPlayer::readSeats(const rapidjson::Value& data) {
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        const std::string_view entry = textAt(data, i);
        // For "1,Ada Flint,0,3" the comma is at 1, the name ends at the next comma and the seat is
        // 1. An entry without a comma is skipped, which also keeps front() from an empty view.
        const std::size_t comma = entry.find(',');
        if (comma == std::string_view::npos) continue;
        const std::string_view rest = entry.substr(comma + 1);
        if (rest.substr(0, rest.find(',')) == name_) seat_ = entry.front() == '1' ? 1 : 0;
    }
}

void BotPlayer::readMap(const rapidjson::Value& data) {
    objects_.clear();
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        const MObj entry = parseMapEntry(textAt(data, i));
        const auto kind = findObjKindOfId(entry.id);
        // Objects of unknown kind never enter objects_. planShot depends on this: it reads the
        // weight of an object's kind without checking that there is one.
        if (!kind) continue;
        objects_.push_back({entry.id, {{double(entry.x), double(entry.y)}, kind->width, kind->height}});
    }
}

void BotPlayer::startMatch(Clock::time_point now) {
    phase_ = Phase::Match;
    leftCheck_ = false;
    const std::string table = tntTable();
    // Due at once, so it leaves ahead of the first shot, which waits for the aiming time. With no
    // TNT on the map nothing is sent.
    if (!table.empty()) schedule(now, 0.0, requestBody(RequestCode::ScanTNTs, table));
    planShot(now);
}

// The client's table: each TNT in map order with the other non-TNT objects in its reach.
std::string BotPlayer::tntTable() const {
    std::vector<std::vector<std::string>> groups;
    for (const MapObject& tnt : objects_) {
        if (tnt.id.front() != static_cast<char>(ObjType::TNT)) continue;
        // The TNT's own id opens its group, so a TNT with nothing in reach still gives a group of
        // one.
        std::vector<std::string> group{tnt.id};
        for (const MapObject& other : objects_)
            if (other.id.front() != static_cast<char>(ObjType::TNT) && inTntReach(tnt.box.centre, other.box.centre))
                group.push_back(other.id);
        groups.push_back(std::move(group));
    }
    return groups.empty() ? std::string() : tntTableText(groups);
}

// A point's worth to the bot per second of reeling it in; TNT and stones are worth little.
double BotPlayer::worth(const MapObject& object) const {
    const auto kind = findObjKindOfId(object.id);
    if (!kind) return 0.0;
    // Compares the letter that starts the id, so it relies on the bag types holding the letters
    // from BAG_BOMB upwards.
    if (object.id.front() >= static_cast<char>(ObjType::BAG_BOMB)) return kBagWorth;
    return kind->practiceValue;
}

// The first free object the server's own geometry puts on the line at `angle`.
std::optional<BotPlayer::Aim> BotPlayer::firstOnLine(int angle) const {
    std::optional<Aim> best;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i].state != MapObjectState::Free) continue;
        const auto hit = hitAlongShot(kRestPoints[seat_], angle, objects_[i].box);
        if (!hit || hit->centre < 0.0) continue;
        // The hook stops at the near side of the object, taken as half its height before the
        // centre: centre at 100 and height 40 give a reach of 80. It is never below 0, even for an
        // object right at the hook.
        const double reach = std::max(hit->centre - objects_[i].box.height / 2.0, 0.0);
        if (!best || reach < best->reach) best = Aim{angle, i, reach};
    }
    return best;
}

// Aims at each free object's centre, keeps the lines whose first object is worth the most per second
// of the hook's trip, and picks among the best few; now and then the hand slips a few degrees.
void BotPlayer::planShot(Clock::time_point now) {
    const LevelTraits& traits = traitsOf(level_);
    std::vector<std::pair<double, Aim>> lines;
    const Point rest = kRestPoints[seat_];
    for (const MapObject& object : objects_) {
        if (object.state != MapObjectState::Free) continue;
        const double dx = object.box.centre.x - rest.x, dy = object.box.centre.y - rest.y;
        // Negating both differences makes 0 point straight towards smaller y, with positive angles
        // towards smaller x: dx -100 and dy -100 give 45. Rounding to whole degrees can make the
        // line miss a small object, so firstOnLine may find nothing.
        const int angle = static_cast<int>(std::lround(degrees(std::atan2(-dx, -dy))));
        if (std::abs(angle) > kMaxAimAngle) continue;
        const auto aim = firstOnLine(angle);
        if (!aim) continue;
        const MapObject& first = objects_[aim->first];
        // Rates the object the hook would really meet, which need not be the one aimed at: a gold
        // behind a stone earns the line only the stone's worth.
        const double seconds = pullSeconds(aim->reach, findObjKindOfId(first.id)->weight);
        lines.emplace_back(worth(first) / seconds, *aim);
    }
    // Without a queued shot no answer comes, and planShot is called only at the start and after a
    // hook return, so the bot shoots no more in this match.
    if (lines.empty()) return; // nothing left worth a shot
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Never more than there are lines: a spread of 4 with two lines left picks index 0 or 1.
    const int spread = std::min<int>(traits.choiceSpread, static_cast<int>(lines.size()));
    int angle = lines[std::uniform_int_distribution<std::size_t>(0, spread - 1)(random_)].second.angle;
    if (chance(traits.missChance)) {
        const int wide = std::uniform_int_distribution<int>(kMissLow, kMissHigh)(random_);
        // An aim of 30 that slips by 8 becomes 22 or 38; the clamp keeps it among the angles a
        // shot may have.
        angle = std::clamp(angle + (chance(0.5) ? wide : -wide), -kMaxAimAngle, kMaxAimAngle);
    }
    // The laser lists every free object it crosses, with its distance from the rest point.
    std::vector<MCatchedObj> listed;
    // Uses the final angle, after any slip, so the list agrees with the shot that is sent.
    for (const MapObject& object : objects_) {
        if (object.state != MapObjectState::Free) continue;
        if (!hitAlongShot(rest, angle, object.box)) continue;
        listed.push_back({object.id, static_cast<float>(distanceBetween(rest, object.box.centre))});
    }
    schedule(now, between(traits.aimLow, traits.aimHigh), requestBody(RequestCode::Shoot, shotText(angle, listed)));
}

// The bot's own hook, with the strength item when it holds one this match.
double BotPlayer::pullSeconds(double reach, double weight) const {
    return hookTripSeconds(reach, weight, strong_ ? kStrongPullStrength : kPullStrength);
}

// Every path queues exactly one hook return, since that return is what plans the next shot. A miss
// is timed as an empty trip to the edge of the field, and so is a catch of an object the bot does
// not know.
void BotPlayer::ownShotAnswered(const rapidjson::Value& data, bool caught, Clock::time_point now) {
    const int angle = intAt(data, 1, 0);
    if (!caught) return hookBack(now, pullSeconds(reachToFieldEdge(kRestPoints[seat_], angle), 0.0));
    const std::string_view id = textAt(data, 2);
    MapObject* object = findObject(id);
    const auto kind = findObjKindOfId(id);
    if (!object || !kind) return hookBack(now, pullSeconds(reachToFieldEdge(kRestPoints[seat_], angle), 0.0));
    const auto hit = hitAlongShot(kRestPoints[seat_], angle, object->box);
    const double reach = std::max((hit ? hit->centre : 0.0) - object->box.height / 2.0, 0.0);
    if (kind->type == ObjType::TNT) { // it blows up where it lies; the hook comes back empty
        object->state = MapObjectState::Gone;
        // The blast may have taken neighbours along, so takeDue asks for the remaining objects
        // once the hook is back.
        leftCheck_ = true;
        return hookBack(now, pullSeconds(reach, 0.0));
    }
    // Hooked keeps the object out of planShot and also out of objectsLeft, which could otherwise
    // set it free again.
    object->state = MapObjectState::Hooked;
    const bool heavyStone = kind->type == ObjType::STONE_BIG || kind->type == ObjType::STONE_SMALL;
    if (heavyStone && bombs_ > 0 && chance(traitsOf(level_).bombChance)) {
        // The bomb meets the hook on its way back; from there it returns empty and fast.
        const double flight = reach / kFlightPointsPerFrame / kFramesPerSecond;
        const double strength = strong_ ? kStrongPullStrength : kPullStrength;
        // Points reeled in before the bomb goes off, at the slow loaded speed; the floor of 1.0
        // keeps a stone heavier than the pull moving. With a reach of 200 and 30 points reeled,
        // the remaining 170 are covered at full strength.
        const double reeled = kBombDelay * kFramesPerSecond * std::max(strength - kind->weight, 1.0);
        const double left = std::max(reach - reeled, 0.0);
        schedule(now, flight + kBombDelay, requestBody(RequestCode::ThrowBomb));
        // Counted down at once rather than when the throw leaves; a count sent by the server later
        // replaces it.
        bombs_ -= 1;
        object->state = MapObjectState::Gone;
        return hookBack(now, flight + kBombDelay + left / strength / kFramesPerSecond);
    }
    hookBack(now, pullSeconds(reach, kind->weight));
}

// A TNT set off by the other side can clear objects too, so it also calls for a check of what is
// left.
void BotPlayer::objectTaken(std::string_view id) {
    MapObject* object = findObject(id);
    if (!object) return;
    object->state = MapObjectState::Gone;
    if (id.front() == static_cast<char>(ObjType::TNT)) leftCheck_ = true;
}

void BotPlayer::objectsLeft(const rapidjson::Value& data) {
    for (MapObject& object : objects_) {
        if (object.state == MapObjectState::Hooked) continue;
        // The server's list decides: each object counts as gone until its id is found there, which
        // can also bring back one the bot had wrongly written off.
        object.state = MapObjectState::Gone;
        for (rapidjson::SizeType i = 0; i < data.Size(); ++i)
            if (textAt(data, i) == object.id) object.state = MapObjectState::Free;
    }
}

void BotPlayer::goShopping(Clock::time_point now) {
    if (phase_ == Phase::Gone) return;
    phase_ = Phase::Shop;
    // A price of 0 or less means nothing can be bought, and the test also guards the division.
    const int affordable = bombPrice_ > 0 ? coins_ / bombPrice_ : 0;
    // Buys one bomb only when it could pay for two: at a price of 100, 150 coins buy nothing,
    // while 200 may buy one and leave 100. ShoppingDone is sent either way, since its answer is
    // what leads on to Ready.
    const int bombs = affordable >= 2 && chance(traitsOf(level_).shopChance) ? 1 : 0;
    schedule(now, between(1.5, 3.5), requestBody(RequestCode::ShoppingDone, shoppingText(bombs, false, false, false)));
}

void BotPlayer::leave(Clock::time_point now) {
    // The order matters: the old requests go first, or the logout would be cleared with them. Gone
    // stops the reading of frames but not takeDue, so the logout still gets out.
    queue_.clear();
    schedule(now, 0.0, requestBody(RequestCode::LogOut));
    phase_ = Phase::Gone;
}

std::vector<std::string> BotPlayer::takeDue(Clock::time_point now) {
    std::vector<std::string> due;
    while (!queue_.empty() && queue_.front().due <= now) {
        std::string body = std::move(queue_.front().body);
        // Read before the pop destroys the item. The pop itself must come before planShot, which
        // inserts into the same queue.
        const bool back = queue_.front().hookBack;
        queue_.pop_front();
        due.push_back(std::move(body));
        if (back && phase_ == Phase::Match) {
            if (leftCheck_) {
                leftCheck_ = false;
                // Goes out right behind the Pulled request. The next shot is planned without
                // waiting for the reply, on the map as the bot knows it.
                due.push_back(requestBody(RequestCode::RequestLeftObjs));
            }
            planShot(now);
        }
    }
    return due;
}

std::optional<BotPlayer::Clock::time_point> BotPlayer::nextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().due;
}

// The flag marks this request as the moment the hook is at rest again, which takeDue needs to tell
// it from the others.
void BotPlayer::hookBack(Clock::time_point now, double seconds) {
    schedule(now, seconds, requestBody(RequestCode::Pulled), true);
}

// Keeps queue_ sorted, which takeDue and nextDue rely on when they look only at the front.
// Requests due at the same time keep the order they were added in. With a pace of 0.5, 2 seconds
// become 1.
void BotPlayer::schedule(Clock::time_point now, double seconds, std::string body, bool hookBack) {
    const auto due = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds * pace_));
    const auto at = std::upper_bound(queue_.begin(), queue_.end(), due,
                                     [](Clock::time_point when, const Scheduled& item) { return when < item.due; });
    queue_.insert(at, Scheduled{due, std::move(body), hookBack});
}

Emotion BotPlayer::gladEmotion() {
    return kGladEmotions[std::uniform_int_distribution<std::size_t>(0, kGladEmotions.size() - 1)(random_)];
}

double BotPlayer::between(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
}

// The draw is from 0 up to but not including 1, so 0 never happens and 1 always does. Each call
// advances random_, so adding or moving one changes the later choices of the same seed.
bool BotPlayer::chance(double probability) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

// The pointer leads into objects_ and holds only until the map is cleared or read anew; null means
// the id is not on the bot's map.
BotPlayer::MapObject* BotPlayer::findObject(std::string_view id) {
    for (MapObject& object : objects_)
        if (object.id == id) return &object;
    return nullptr;
}

} // namespace server
