// The referee's deadline for a hook, on a clock the test moves: a device drawing at half the frame rate
// still scores its catch; a hook whose pulled never comes swings again after its deadline, and what it
// held scores for nobody, so dropping a catch that way gains nothing.

#include "common/game/ObjKinds.h"
#include "common/game/PracticeMaps.h"
#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "server/game/Match.h"

#include <gtest/gtest.h>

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

} // namespace
