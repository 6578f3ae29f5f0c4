#include "server/game/Match.h"

#include "common/game/ObjKinds.h"
#include "server/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace server {

namespace {
// Holds for seats 0 and 1; another number would give an index outside the two seats, as 2 would
// give -1.
int other(int seat) {
    return 1 - seat;
}

// The kinds that award pays at solutionValue while the seat has the solution item.
bool isGold(char kind) {
    return kind == static_cast<char>(ObjType::GOLD_BIG) || kind == static_cast<char>(ObjType::GOLD_MEDIUM) ||
           kind == static_cast<char>(ObjType::GOLD_SMALL);
}

constexpr char kTnt = static_cast<char>(ObjType::TNT);
} // namespace

Match::Match(const MMap& level, int seconds, std::array<PlayerRecord, 2> players, MatchSink& sink,
             std::chrono::milliseconds networkGrace, double earlyShare)
    : level_(level), seconds_(seconds), sink_(sink), networkGrace_(networkGrace), earlyShare_(earlyShare) {
    for (const MObj& entry : parseLayout(level.layout)) {
        const auto kind = findObjKindOfId(entry.id);
        if (!kind) continue;
        objects_.push_back({entry.id, entry.id.front(), {{double(entry.x), double(entry.y)}, kind->width, kind->height}});
    }
    for (std::size_t i = 0; i < 2; ++i) seats_[i].record = std::move(players[i]);
    tntTables_.resize(objects_.size());
    tntTabled_.resize(objects_.size(), false);
}

void Match::begin(Clock::time_point now) {
    endsAt_ = now + std::chrono::seconds(seconds_);
    nextClock_ = now + kClockPeriod;
    sink_.toBoth(eventFrame(EventCode::MatchSetup, {level_.swingSpeed, seconds_}));
    sink_.toBoth(strengthsFrame());
    sink_.toBoth(mapFrame());
    sink_.toBoth(eventFrame(EventCode::MatchStart));
}

// The client that shot has started afresh: a hook still out is freed and its object lost, as when its
// pulled is overdue; a hook already pulled (Held) still scores at its moment, but a shot kept for
// then is forgotten. What is left is then exactly the free objects, the time and the scores.
void Match::rejoin(int seatIndex, Clock::time_point now) {
    settle(seatIndex, now);
    Seat& returning = seat(seatIndex);
    returning.keptShot.reset();
    returning.backBy = std::min(returning.backBy, now);
    freeOverdueHook(seatIndex, now);
    sink_.toSeat(seatIndex, eventFrame(EventCode::MatchSetup, {level_.swingSpeed, secondsLeft(now)}));
    sink_.toSeat(seatIndex, strengthsFrame());
    sink_.toSeat(seatIndex, mapFrame());
    sink_.toSeat(seatIndex, eventFrame(EventCode::MatchScores, {seats_[0].score, seats_[1].score}));
    sink_.toSeat(seatIndex, eventFrame(EventCode::MatchStart));
    sink_.toSeat(seatIndex, eventFrame(EventCode::TimeLeft, {secondsLeft(now)}));
}

std::string Match::strengthsFrame() const {
    return eventFrame(EventCode::Strengths, {0, seats_[0].record.strength, 1, seats_[1].record.strength});
}

// The free objects: every object at the start.
std::string Match::mapFrame() const {
    std::vector<EventValue> entries;
    for (const MatchObject& object : objects_)
        if (object.state == ObjectState::Free)
            entries.emplace_back(object.id + ',' + std::to_string(int(object.box.centre.x)) + ',' +
                                 std::to_string(int(object.box.centre.y)));
    return eventFrame(EventCode::MatchMap, entries);
}

// A linear search that returns the first match. An unknown id gives nullopt, which choose and
// scanTnts treat as an entry to skip.
std::optional<std::size_t> Match::find(std::string_view id) const {
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].id == id) return i;
    return std::nullopt;
}

// The first free object the hook meets on the server's own line. An object only within the slack
// for the client's rounding counts when the client's laser listed it; an object squarely on the line
// counts whatever the list says, so no list takes a far object through a near one.
std::optional<std::size_t> Match::choose(int seatIndex, const ShootRequest& shot) const {
    const auto listed = [&shot](const std::string& id) {
        return std::any_of(shot.listed.begin(), shot.listed.end(),
                           [&id](const ListedObject& l) { return l.id == id; });
    };
    std::optional<std::size_t> best;
    double bestNearSide = 0.0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const MatchObject& object = objects_[i];
        if (object.state != ObjectState::Free) continue;
        const auto hit = hitAlongShot(kRestPoints[seatIndex], shot.angle, object.box);
        if (!hit || !(hit->squarely || listed(object.id))) continue;
        if (!best || hit->nearSide < bestNearSide) {
            best = i;
            bestNearSide = hit->nearSide;
        }
    }
    return best;
}

// The soonest an honest hook can be back from this shot: to the claw's first touch of its object (or
// to the field's edge) and back with the weight at the seat's own strength.
HookTrip Match::shortestTrip(int seatIndex, int angle, std::optional<std::size_t> target) const {
    const Point rest = kRestPoints[seatIndex];
    const double strength =
        seats_[std::size_t(seatIndex)].record.strength ? kStrongPullStrength : kPullStrength;
    if (!target) return {reachToFieldEdge(rest, angle), 0.0, strength, std::nullopt};
    const MatchObject& object = objects_[*target];
    const auto hit = hitAlongShot(rest, angle, object.box);
    return {hit ? firstTouchReach(*hit) : 0.0, findObjKind(object.kind)->weight, strength, std::nullopt};
}

Match::Clock::time_point Match::soonestBack(const Seat& holder) const {
    const std::chrono::duration<double> honest((1.0 - earlyShare_) * holder.trip.seconds());
    return holder.shotAt + std::chrono::duration_cast<Clock::duration>(honest);
}

// Out to the object (or to the field's edge) and back with its weight, at the weakest pull and the
// slowest frame rate we allow for, plus the network's share. Never shorter than the honest trip, so a
// client cannot use the deadline to shed a heavy catch sooner than by reeling it in.
Match::Clock::time_point Match::hookDeadline(int seatIndex, int angle, std::optional<std::size_t> target,
                                             Clock::time_point now) const {
    const Point rest = kRestPoints[seatIndex];
    double reach = reachToFieldEdge(rest, angle);
    double weight = 0.0;
    if (target) {
        const MatchObject& object = objects_[*target];
        const auto hit = hitAlongShot(rest, angle, object.box);
        reach = std::max(hit ? hit->centre : reach, 0.0);
        weight = findObjKind(object.kind)->weight;
    }
    const std::chrono::duration<double> trip(kSlowDeviceFactor * hookTripSeconds(reach, weight, kPullStrength));
    return now + std::chrono::duration_cast<Clock::duration>(trip) + networkGrace_;
}

// The client dropped the answer (it came too late) or never sends its pulled: the hook swings again
// and what it held scores for nobody; the competitor's device has already reeled it in.
void Match::freeOverdueHook(int seatIndex, Clock::time_point now) {
    Seat& holder = seat(seatIndex);
    if (holder.hook != HookState::Out || now < holder.backBy) return;
    holder.hook = HookState::Swinging;
    if (holder.onHook) objects_[*holder.onHook].state = ObjectState::Gone;
    holder.onHook.reset();
    logLine(LogLevel::Info, "game.hook_overdue", "game: " + holder.record.name + "'s hook had no pulled in time; it swings again",
            {{"name", holder.record.name}});
}

void Match::shoot(int seatIndex, const ShootRequest& shot, Clock::time_point now) {
    settle(seatIndex, now);
    Seat& shooter = seat(seatIndex);
    if (shooter.hook == HookState::Held && !shooter.keptShot) shooter.keptShot = shot;
    if (shooter.hook == HookState::Swinging) fire(seatIndex, shot, now);
}

void Match::fire(int seatIndex, const ShootRequest& shot, Clock::time_point now) {
    Seat& shooter = seat(seatIndex);
    shooter.hook = HookState::Out;
    const auto target = choose(seatIndex, shot);
    shooter.shotAt = now;
    shooter.trip = shortestTrip(seatIndex, shot.angle, target);
    shooter.backBy = hookDeadline(seatIndex, shot.angle, target, now);
    if (!target) {
        sink_.toBoth(eventFrame(EventCode::ShotMissed, {seatIndex, shot.angle}));
        return;
    }
    MatchObject& object = objects_[*target];
    sink_.toBoth(eventFrame(EventCode::ShotCatch, {seatIndex, shot.angle, object.id}));
    if (object.kind == kTnt) {
        explode(*target); // the hook comes back empty
        return;
    }
    object.state = ObjectState::Hooked;
    shooter.onHook = target;
}

void Match::pulled(int seatIndex, Clock::time_point now) {
    settle(seatIndex, now);
    Seat& puller = seat(seatIndex);
    if (puller.hook != HookState::Out) return;
    if (now < soonestBack(puller)) {
        puller.hook = HookState::Held;
        const auto early = std::chrono::duration_cast<std::chrono::milliseconds>(soonestBack(puller) - now);
        logLine(LogLevel::Info, "game.pulled_early",
                "game: " + puller.record.name + "'s pulled came " + std::to_string(early.count()) +
                    " ms before an honest hook could be back; held until then",
                {{"name", puller.record.name}, {"early_ms", early.count()}});
        return;
    }
    bringBack(seatIndex);
}

void Match::bringBack(int seatIndex) {
    Seat& puller = seat(seatIndex);
    puller.hook = HookState::Swinging;
    const auto object = puller.onHook;
    puller.onHook.reset();
    if (object) award(seatIndex, *object);
}

// A held pulled counts once its moment has come, and the shot kept behind it is taken then.
void Match::settle(int seatIndex, Clock::time_point now) {
    Seat& holder = seat(seatIndex);
    if (holder.hook == HookState::Held && now >= soonestBack(holder)) {
        bringBack(seatIndex);
        if (const auto kept = std::exchange(holder.keptShot, std::nullopt)) fire(seatIndex, *kept, now);
    }
    freeOverdueHook(seatIndex, now);
}

// Only while the hook is out: once the client has said it is back, there is nothing left to bomb.
void Match::throwBomb(int seatIndex, Clock::time_point now) {
    settle(seatIndex, now);
    Seat& thrower = seat(seatIndex);
    if (thrower.hook != HookState::Out || thrower.record.bomb < 1 || !thrower.onHook) return;
    thrower.record.bomb -= 1;
    objects_[*thrower.onHook].state = ObjectState::Gone;
    thrower.onHook.reset(); // the hook comes back empty and scores nothing
    thrower.trip.bombAfter = std::chrono::duration<double>(now - thrower.shotAt).count();
    sink_.toSeat(other(seatIndex), eventFrame(EventCode::CompetitorBomb));
}

// Each entry is kept only when the map agrees: a TNT that is on the map, and members that are other
// objects on the map, not TNT, within reach of it. A later table for the same TNT adds to the first.
void Match::scanTnts(int, const ScanTntsRequest& table) {
    // Tables from both seats are merged, so the seat number is not used. Each group must hold at
    // least one id, which the request parser ensures.
    for (const auto& group : table.groups) {
        const auto tnt = find(group.front());
        if (!tnt || objects_[*tnt].kind != kTnt) continue;
        // Set even when no member passes the checks below: such a TNT then has an empty table, and
        // reachOf no longer falls back to measuring its ordinary objects.
        tntTabled_[*tnt] = true;
        auto& members = tntTables_[*tnt];
        for (std::size_t i = 1; i < group.size(); ++i) {
            const auto member = find(group[i]);
            // Other TNTs are left out here because reachOf measures them itself, with or without a
            // table.
            if (!member || *member == *tnt || objects_[*member].kind == kTnt) continue;
            if (!inTntReach(objects_[*tnt].box.centre, objects_[*member].box.centre)) continue;
            if (std::find(members.begin(), members.end(), *member) == members.end()) members.push_back(*member);
        }
    }
}

// The TNT, the members of its table (or of the server's own reach when no client sent one) and every
// other TNT within reach; objects on a hook are never reached.
std::vector<std::size_t> Match::reachOf(std::size_t tnt) const {
    // The TNT goes in first and the loop skips it, so it is listed once. The Free test leaves out
    // objects that are Gone as well as those on a hook.
    std::vector<std::size_t> reach{tnt};
    const Point centre = objects_[tnt].box.centre;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (i == tnt || objects_[i].state != ObjectState::Free) continue;
        const bool tabled = tntTabled_[tnt]
                                ? std::find(tntTables_[tnt].begin(), tntTables_[tnt].end(), i) != tntTables_[tnt].end()
                                : inTntReach(centre, objects_[i].box.centre);
        const bool otherTnt = objects_[i].kind == kTnt && inTntReach(centre, objects_[i].box.centre);
        if (tabled || otherTnt) reach.push_back(i);
    }
    return reach;
}

// No points are given and no event is sent. Another TNT in reach becomes Gone too, but its own
// table is not looked up.
void Match::explode(std::size_t tnt) {
    for (std::size_t index : reachOf(tnt)) objects_[index].state = ObjectState::Gone;
}

void Match::award(int seatIndex, std::size_t index) {
    MatchObject& object = objects_[index];
    object.state = ObjectState::Gone;
    Seat& winner = seat(seatIndex);
    const auto kind = findObjKind(object.kind);
    // Relies on the order of the kind characters: everything from BAG_BOMB upwards is handled as a
    // bag. A new scoring kind placed after it would end in awardBag's default case and pay
    // nothing.
    if (object.kind >= static_cast<char>(ObjType::BAG_BOMB)) return awardBag(seatIndex, object);
    // The solution item changes the price of gold alone. A catch worth 100 on a score of 250 sends
    // 100 as the points and 350 as the new score.
    const int points = winner.record.solution && isGold(object.kind) ? kind->solutionValue : kind->practiceValue;
    winner.score += points;
    sink_.toBoth(eventFrame(EventCode::Points, {seatIndex, std::string(1, object.kind), points, winner.score}));
}

// Bags give their item; the clover makes bomb and coin bags give more.
void Match::awardBag(int seatIndex, const MatchObject& bag) {
    // A reference to the live record, so an item works at once: a clover from one bag raises the
    // bomb and coin bags that follow it, but not earlier ones.
    PlayerRecord& record = seat(seatIndex).record;
    int value = 0;
    switch (static_cast<ObjType>(bag.kind)) {
    case ObjType::BAG_BOMB:
        value = record.clover ? kCloverBagBombs : kBagBombs;
        record.bomb += value;
        break;
    case ObjType::BAG_COINS:
        value = record.clover ? kCloverBagCoins : kBagCoins;
        record.coin += value;
        break;
    case ObjType::BAG_STRENGTH: record.strength = true; break;
    case ObjType::BAG_CLOVER: record.clover = true; break;
    case ObjType::BAG_SOLUTION: record.solution = true; break;
    default: return;
    }
    // The value is the amount gained, 0 for the items that are just switched on, and is followed
    // by the bomb total. With the clover, a bomb bag on 2 bombs sends 3 and 5.
    sink_.toBoth(eventFrame(EventCode::BagItem, {seatIndex, std::string(1, bag.kind), value, record.bomb}));
}

void Match::emotion(int seatIndex, int emotion) {
    sink_.toBoth(eventFrame(EventCode::Emotion, {seatIndex, emotion}));
}

std::vector<std::string> Match::leftIds() const {
    std::vector<std::string> ids;
    // An object on a hook still counts as left, until award, a bomb or the deadline makes it Gone.
    for (const MatchObject& object : objects_)
        if (object.state != ObjectState::Gone) ids.push_back(object.id);
    return ids;
}

void Match::objectsLeft(int seatIndex) {
    std::vector<EventValue> ids;
    for (std::string& id : leftIds()) ids.emplace_back(std::move(id));
    sink_.toSeat(seatIndex, eventFrame(EventCode::ObjectsLeft, ids));
}

int Match::secondsLeft(Clock::time_point now) const {
    // Rounded up, so 200 ms before the end still shows 1 second; after the end the negative rest
    // becomes 0.
    const auto left = std::chrono::ceil<std::chrono::seconds>(endsAt_ - now).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

bool Match::step(Clock::time_point now) {
    // A held pulled whose moment comes after the end scores nothing.
    for (int seatIndex = 0; seatIndex < 2; ++seatIndex)
        settle(seatIndex, std::min(now, endsAt_));
    if (now >= endsAt_) return true;
    if (now >= nextClock_) {
        nextClock_ = now + kClockPeriod;
        sink_.toBoth(eventFrame(EventCode::TimeLeft, {secondsLeft(now)}));
    }
    return false;
}

Match::Clock::time_point Match::nextDue() const {
    Clock::time_point due = std::min(endsAt_, nextClock_);
    for (const Seat& holder : seats_) {
        if (holder.hook == HookState::Held) due = std::min(due, soonestBack(holder));
        if (holder.hook == HookState::Out) due = std::min(due, holder.backBy);
    }
    return due;
}

MatchOutcome Match::outcome(std::optional<int> winner) const {
    MatchOutcome result;
    result.scores = {seats_[0].score, seats_[1].score};
    // A forced winner stands even with the lower score. Without one, equal scores leave winner
    // empty, which means a draw.
    if (!winner && result.scores[0] != result.scores[1]) winner = result.scores[0] > result.scores[1] ? 0 : 1;
    result.winner = winner;
    for (int i = 0; i < 2; ++i) {
        // Works on a copy, so the seats stay as they are and a second call does not pay the coins
        // twice.
        PlayerRecord record = seats_[static_cast<std::size_t>(i)].record;
        // Paid to both seats whatever the result, in whole coins: a score of 1257 gives 125.
        record.coin += result.scores[static_cast<std::size_t>(i)] / kPointsPerCoin;
        if (!winner) {
            record.draw += 1;
        } else if (*winner == i) {
            record.win += 1;
        } else {
            record.lose += 1;
        }
        record.strength = record.clover = record.solution = false; // items last one match
        result.records[static_cast<std::size_t>(i)] = record;
    }
    return result;
}

void Match::announce(const MatchOutcome& outcome) {
    if (outcome.winner) {
        const int winner = *outcome.winner;
        sink_.toBoth(eventFrame(EventCode::MatchEnd, {winner, static_cast<int>(MatchResult::Won),
                                                      outcome.scores[std::size_t(winner)],
                                                      outcome.scores[std::size_t(other(winner))]}));
    } else {
        sink_.toBoth(eventFrame(EventCode::MatchEnd,
                                {0, static_cast<int>(MatchResult::Draw), outcome.scores[0], outcome.scores[1]}));
    }
    for (int i = 0; i < 2; ++i) {
        const PlayerRecord& record = outcome.records[std::size_t(i)];
        sink_.toSeat(i, eventFrame(EventCode::Totals, {clientCoins(record.coin), record.bomb, record.win, record.draw, record.lose}));
    }
    sink_.toBoth(eventFrame(EventCode::Wins, {0, outcome.records[0].win, 1, outcome.records[1].win}));
}

} // namespace server
