// The referee on a clock the test moves. Its deadline for a hook: a device drawing at half the frame
// rate still scores its catch; a hook whose pulled never comes swings again after its deadline, and
// what it held scores for nobody, so dropping a catch that way gains nothing. Its shortest trip: a
// pulled sooner than an honest hook can be back waits until then, and the shot behind it too, while
// the bots at a human's pace are never held. Its aim: a shot takes the first free object on the
// server's own line, whatever the client listed.

#include "common/game/ObjKinds.h"
#include "common/game/PracticeMaps.h"
#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "server/bot/BotPlayer.h"
#include "server/game/Match.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using server::Match;
using namespace std::chrono_literals;

// Seat 0's events as compact JSON; the time-left events are left out.
class SeatZeroEvents final : public server::MatchSink {
public:
    void toSeat(int seat, const std::string& frame) override {
        if (seat != 0) return;
        const MessageDocument event = msgToJSON(frame.data() + kFrameHeaderLength, frame.size() - kFrameHeaderLength);
        const std::string json = serializeJson(event);
        if (!json.starts_with(R"({"r":214)")) events_.push_back(json);
    }
    std::vector<std::string> take() { return std::exchange(events_, {}); }

private:
    std::vector<std::string> events_;
};

struct HookCase {
    const char* name;
    server::ShootRequest shot;
    std::string answer;
    std::string scored; // what a pulled in time brings; empty for nothing
    double reach;       // points out along the shot
    double weight;      // of what comes back on the hook
};

// Seconds out and back at 60 frames a second and the plain pull of 10 points a frame.
double honestTrip(const HookCase& hook) {
    return (hook.reach / 7.0 + hook.reach / (10.0 - hook.weight)) / 60.0;
}

std::vector<HookCase> hookCases() {
    // On the first level e0 lies at (289, 284), 12 degrees to seat 0's left.
    const ObjKind e0 = *findObjKindOfId("e0");
    const server::Box e0Box{{289.0, 284.0}, e0.width, e0.height};
    const double e0Reach = server::hitAlongShot(server::kRestPoints[0], 12, e0Box)->centre;
    return {
        {"a miss to the field's side", {90, {}}, R"({"r":204,"d":[0,90]})", "", 355.0, 0.0},
        {"a catch of small gold", {12, {{"e0", 316.0f}}}, R"({"r":205,"d":[0,12,"e0"]})",
         R"({"r":206,"d":[0,"e",100,100]})", e0Reach, e0.weight},
    };
}

TEST(MatchTest, AHookIsFreedOnlyAfterTheLongestHonestTripAndWhatItHeldIsLost) {
    const MMap level = createPracticeMaps().front();
    const server::ShootRequest nextShot{-4, {{"e1", 245.0f}}};
    for (const HookCase& hook : hookCases()) {
        SCOPED_TRACE(hook.name);
        const auto deadline = std::chrono::duration_cast<Match::Clock::duration>(
            std::chrono::duration<double>(2 * honestTrip(hook)) + Match::kNetworkGrace);
        for (const bool pulledInTime : {true, false}) {
            SCOPED_TRACE(pulledInTime ? "pulled just before the deadline" : "no pulled");
            SeatZeroEvents events;
            Match match(level, 60, {server::PlayerRecord{"alice"}, server::PlayerRecord{"bob"}}, events);
            const auto start = Match::Clock::now();
            match.begin(start);
            events.take();
            match.shoot(0, hook.shot, start);
            EXPECT_EQ(events.take(), std::vector<std::string>{hook.answer});

            const auto late = start + deadline + (pulledInTime ? -10ms : 10ms);
            if (pulledInTime) {
                EXPECT_FALSE(match.step(late));
                match.shoot(0, nextShot, late);
                EXPECT_TRUE(events.take().empty()) << "the hook is still out";
                match.pulled(0, late);
                const auto scored = events.take();
                EXPECT_EQ(scored, hook.scored.empty() ? std::vector<std::string>{} : std::vector{hook.scored});
            } else {
                EXPECT_FALSE(match.step(late));
                match.pulled(0, late); // too late: the hook swings already
                EXPECT_TRUE(events.take().empty()) << "nothing scores";
                if (!hook.shot.listed.empty()) {
                    const auto left = match.leftIds();
                    EXPECT_EQ(std::find(left.begin(), left.end(), hook.shot.listed[0].id), left.end())
                        << "what the hook held is gone for both seats";
                }
            }
            match.shoot(0, nextShot, late);
            EXPECT_EQ(events.take(), std::vector<std::string>{R"({"r":205,"d":[0,-4,"e1"]})"});
            EXPECT_EQ(match.score(0), pulledInTime && !hook.scored.empty() ? 100 : 0);
        }
    }
}

// Seat 0's hook: a shot, its pulled at once and a second shot right behind it; the shot's answer goes out
// at once, the points and the second answer only when an honest hook could be back.
struct EarlyPulledCase {
    const char* name;
    const char* layout;
    int angle;
    bool strength;
    std::optional<double> bombAfter; // seconds from the shot, the pulled right after it
    double soonest;                  // seconds from the shot: the shortest honest trip less a tenth
    std::vector<std::string> atSoonest;
};

// Out at 7 points a frame, back at (strength - weight) points a frame, 60 frames a second.
constexpr double seconds(double frames) {
    return frames / 60.0;
}

std::vector<EarlyPulledCase> earlyPulledCases() {
    // Straight below seat 0's rest point (355, 593) the claw's tip, 50 points beyond the hook point,
    // touches a box first at its top: 293 points down less half its height.
    const double goldReach = 293.0 - 19.0 - 50.0, stoneReach = 293.0 - 39.0 - 50.0;
    const double stoneOut = seconds(stoneReach / 7.0), bomb = stoneOut + 1.0; // 60 points reeled by then
    const std::string secondShot = R"({"r":204,"d":[0,90]})";
    return {
        {"a miss to the field's side", "e0,355,300", 90, false, {}, 0.9 * seconds(355.0 / 7 + 355.0 / 10),
         {secondShot}},
        {"small gold", "e0,355,300", 0, false, {}, 0.9 * seconds(goldReach / 7 + goldReach / 3.5),
         {R"({"r":206,"d":[0,"e",100,100]})", secondShot}},
        {"small gold with the strength item", "e0,355,300", 0, true, {},
         0.9 * seconds(goldReach / 7 + goldReach / 5.5), {R"({"r":206,"d":[0,"e",100,100]})", secondShot}},
        {"a big stone bombed on its way back", "a0,355,300", 0, false, bomb,
         0.9 * (bomb + seconds((stoneReach - 60.0) / 10.0)), {secondShot}},
        {"a big stone bombed before the hook could reach it", "a0,355,300", 0, false, 0.0,
         0.9 * (stoneOut + seconds(stoneReach / 10.0)), {secondShot}},
    };
}

TEST(MatchTest, APulledSoonerThanAnHonestHookIsHeldUntilThenWithTheShotBehindIt) {
    for (const EarlyPulledCase& hook : earlyPulledCases()) {
        SCOPED_TRACE(hook.name);
        SeatZeroEvents events;
        server::PlayerRecord alice{"alice"};
        alice.strength = hook.strength;
        alice.bomb = 1;
        Match match({hook.layout, 2, 60}, 60, {alice, server::PlayerRecord{"bob"}}, events);
        const auto start = Match::Clock::now();
        match.begin(start);
        events.take();

        match.shoot(0, {hook.angle, {}}, start);
        EXPECT_EQ(events.take().size(), 1u) << "the shot is answered at once";
        const auto pulledAt = start + std::chrono::duration_cast<Match::Clock::duration>(
                                          std::chrono::duration<double>(hook.bombAfter.value_or(0.0)));
        if (hook.bombAfter) match.throwBomb(0, pulledAt);
        match.pulled(0, pulledAt);
        match.shoot(0, {90, {}}, pulledAt);
        const auto soonest = start + std::chrono::duration_cast<Match::Clock::duration>(
                                         std::chrono::duration<double>(hook.soonest));
        EXPECT_FALSE(match.step(soonest - 2ms));
        EXPECT_TRUE(events.take().empty()) << "held";
        EXPECT_FALSE(match.step(soonest + 2ms));
        EXPECT_EQ(events.take(), hook.atSoonest);
    }
}

// Small gold straight below needs 1.44 s at the soonest; caught 0.5 s before the end, it scores nothing
// even when the loop's next step comes only after its moment.
TEST(MatchTest, AHeldPulledDueAfterTheEndScoresNothing) {
    SeatZeroEvents events;
    Match match({"e0,355,300", 2, 60}, 1, {server::PlayerRecord{"alice"}, server::PlayerRecord{"bob"}}, events);
    const auto start = Match::Clock::now();
    match.begin(start);
    match.shoot(0, {0, {}}, start + 500ms);
    match.pulled(0, start + 500ms);
    EXPECT_TRUE(match.step(start + 2s));
    EXPECT_EQ(match.score(0), 0);
}

// Feeds a bot's requests to the match the way the lobby does.
void play(Match& match, int seat, const std::string& body, Match::Clock::time_point now) {
    const server::Request request = server::parseRequest(body);
    if (const auto* shot = std::get_if<server::ShootRequest>(&request)) return match.shoot(seat, *shot, now);
    if (const auto* table = std::get_if<server::ScanTntsRequest>(&request)) return match.scanTnts(seat, *table);
    if (const auto* emotion = std::get_if<server::EmotionRequest>(&request))
        return match.emotion(seat, emotion->emotion);
    const auto* plain = std::get_if<server::PlainRequest>(&request);
    ASSERT_TRUE(plain) << body;
    if (plain->code == RequestCode::Pulled) match.pulled(seat, now);
    if (plain->code == RequestCode::ThrowBomb) match.throwBomb(seat, now);
    if (plain->code == RequestCode::RequestLeftObjs) match.objectsLeft(seat);
}

// Two bots at a human's pace, one with the strength item, both with bombs, play whole matches. Every
// score of theirs comes the moment their pulled does and every shot is answered the moment it comes:
// the referee's shortest trip is never longer than a bot's real one.
class BotTable final : public server::MatchSink {
public:
    BotTable() {
        const std::string seats = server::eventFrame(EventCode::RoomJoin, {"0,Ada Flint,1,0", "1,Bo Reed,1,0"});
        for (server::BotPlayer& bot : bots_) bot.onFrame(seats, now_);
    }
    void toSeat(int seat, const std::string& frame) override {
        const MessageDocument event = msgToJSON(frame.data() + kFrameHeaderLength, frame.size() - kFrameHeaderLength);
        const int code = event["r"].GetInt();
        if (seat == 0 && (code == int(EventCode::Points) || code == int(EventCode::BagItem))) {
            const int scorer = event["d"][0].GetInt();
            EXPECT_EQ(feeding_, std::optional(std::pair(scorer, RequestCode::Pulled))) << serializeJson(event);
            scored_[scorer] += 1;
        }
        if (seat == 0 && (code == int(EventCode::ShotCatch) || code == int(EventCode::ShotMissed))) {
            const int shooter = event["d"][0].GetInt();
            EXPECT_EQ(feeding_, std::optional(std::pair(shooter, RequestCode::Shoot))) << serializeJson(event);
        }
        bots_[std::size_t(seat)].onFrame(frame, now_);
    }

    // Until the match's time is up, each moment the next request falls due or the loop steps.
    void playOut(Match& match, Match::Clock::time_point start) {
        now_ = start;
        match.begin(now_);
        auto nextStep = now_ + 100ms;
        while (true) {
            for (int seat = 0; seat < 2; ++seat) {
                for (const std::string& body : bots_[std::size_t(seat)].takeDue(now_)) {
                    feeding_ = std::pair(seat, codeOf(body));
                    play(match, seat, body, now_);
                    feeding_.reset();
                }
            }
            if (now_ >= nextStep) {
                if (match.step(now_)) return;
                nextStep = now_ + 100ms;
            }
            now_ = nextStep;
            for (server::BotPlayer& bot : bots_)
                if (const auto due = bot.nextDue()) now_ = std::min(now_, *due);
        }
    }
    int scored(int seat) { return scored_[seat]; }

private:
    static RequestCode codeOf(const std::string& body) {
        const MessageDocument request = msgToJSON(body.data(), body.size());
        return static_cast<RequestCode>(request["r"].GetInt());
    }

    Match::Clock::time_point now_ = Match::Clock::now();
    std::array<server::BotPlayer, 2> bots_{server::BotPlayer("Ada Flint", server::BotLevel::Hard, 7),
                                           server::BotPlayer("Bo Reed", server::BotLevel::Easy, 11)};
    std::optional<std::pair<int, RequestCode>> feeding_;
    std::map<int, int> scored_;
};

TEST(MatchTest, BotsAtAHumanPaceAreNeverHeld) {
    const auto levels = createPracticeMaps();
    for (const std::size_t level : {0u, 3u, 5u, 15u}) {
        SCOPED_TRACE("level index " + std::to_string(level));
        server::PlayerRecord ada{"Ada Flint"}, bo{"Bo Reed"};
        ada.bomb = bo.bomb = 3;
        bo.strength = true;
        BotTable table;
        Match match(levels[level], 60, {ada, bo}, table);
        table.playOut(match, Match::Clock::now());
        EXPECT_GE(table.scored(0), 3);
        EXPECT_GE(table.scored(1), 3);
    }
}

// Which object a shot from seat 0 straight down takes. e0 lies 193 points below the rest point and c0
// 443; e1 lies 150 points down and 54 points to the side, beside the hook's strip but within the slack
// the server allows for the client's rounding.
struct AimCase {
    const char* name;
    std::vector<server::ListedObject> listed;
    bool e0OnSeatOnesHook;
    std::string taken;
};

TEST(MatchTest, AShotTakesTheFirstFreeObjectOnTheServersLineWhateverItLists) {
    const AimCase cases[] = {
        {"only the far object listed", {{"c0", 443.0f}}, false, "e0"},
        {"nothing listed", {}, false, "e0"},
        {"the near one on the other hook", {{"e0", 193.0f}, {"c0", 443.0f}}, true, "c0"},
        {"one in the slack, not listed", {{"e0", 193.0f}}, false, "e0"},
        {"one in the slack, listed", {{"e1", 159.0f}, {"e0", 193.0f}}, false, "e1"},
    };
    for (const AimCase& aim : cases) {
        SCOPED_TRACE(aim.name);
        SeatZeroEvents events;
        Match match({"e0,355,400`c0,355,150`e1,301,443", 2, 60}, 60,
                    {server::PlayerRecord{"alice"}, server::PlayerRecord{"bob"}}, events);
        const auto start = Match::Clock::now();
        match.begin(start);
        if (aim.e0OnSeatOnesHook) match.shoot(1, {71, {{"e0", 600.0f}}}, start); // 71 degrees to seat 1's left
        events.take();
        match.shoot(0, {0, aim.listed}, start);
        EXPECT_EQ(events.take(), std::vector<std::string>{R"({"r":205,"d":[0,0,")" + aim.taken + R"("]})"});
    }
}

} // namespace
