// Held seats over real loopback sockets: a player whose connection ends (the test closes its socket)
// and who logs in again with "k" is put back in the shop, the room or the running match with what it
// had; past the hold it has left; a player that never asked to resume still leaves at once.

#include "tests/server/ServerRig.h"

#include "server/ops/Metrics.h"

#include <algorithm>
#include <future>
#include <gtest/gtest.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

// Seat 0 onto e1 of the first level (small gold, 100 points).
constexpr const char* kShootE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";

bool heard(const GameClient& client, std::string_view prefix) {
    return std::any_of(client.events().begin(), client.events().end(),
                       [prefix](const std::string& e) { return e.starts_with(prefix); });
}

struct Place {
    const char* name;
    const char* beforeTheDrop; // alice's request, or nothing: she stays in the shop
    const char* where;         // what the resumed login hears
};

// Alice drops in the shop or in the room; her new connection gets the same room and seat beside bob,
// and bob hears her go and come back.
TEST(SeatHoldSocketTest, AResumedLoginSitsInTheSameRoomBesideTheSameCompetitor) {
    const Place places[] = {
        {"shop", nullptr, R"({"r":702,"d":[1]})"},
        {"room", R"({"r":102,"d":"0`false`false`false"})", R"({"r":702,"d":[2]})"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        GameServerRig rig;
        auto alice = std::make_unique<GameClient>(rig.port());
        GameClient bob(rig.port());
        rig.seatPair(*alice, bob, true);
        if (place.beforeTheDrop) {
            ASSERT_TRUE(alice->send(place.beforeTheDrop));
            ASSERT_TRUE(alice->waitFor(R"({"r":104,"d":[true)"));
        }
        alice->vanish();
        ASSERT_TRUE(bob.waitFor(R"({"r":700,"d":["alice"]})"));

        alice = std::make_unique<GameClient>(rig.port());
        ASSERT_TRUE(alice->send(rig.loginOf("alice", true)));
        EXPECT_TRUE(alice->waitFor(place.where));
        EXPECT_TRUE(alice->waitFor(R"({"r":109,"d":["1"]})"));
        EXPECT_TRUE(alice->waitFor(R"({"r":100,"d":["0,alice,)"));
        EXPECT_TRUE(bob.waitFor(R"({"r":701,"d":["alice"]})"));
        EXPECT_FALSE(heard(bob, R"({"r":106)")) << "bob's competitor never left";
        // The seat is the new connection's: the room hears her.
        ASSERT_TRUE(alice->send(R"({"r":105,"d":"back"})"));
        EXPECT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"back"]})"));
    }
}

// While alice's seat is held she is a player online without a connection: the gauges count bob's
// connection as the one logged in and none as waiting for its login.
TEST(SeatHoldSocketTest, AHeldSeatIsAPlayerOnlineWithoutAConnection) {
    GameServerRig rig;
    auto alice = std::make_unique<GameClient>(rig.port());
    GameClient bob(rig.port());
    rig.seatPair(*alice, bob, true);
    alice->vanish();
    ASSERT_TRUE(bob.waitFor(R"({"r":700,"d":["alice"]})"));
    using Gauges = std::array<double, 3>; // players online, connections logged in, connections connected
    auto gauges = std::make_shared<std::promise<Gauges>>();
    rig.game().post([&game = rig.game(), gauges] {
        game.lobby().publishGauges();
        server::Metrics& m = server::metrics();
        gauges->set_value({m.playersOnline.Value(), m.connectionsLoggedIn.Value(), m.connectionsConnected.Value()});
    });
    auto published = gauges->get_future();
    ASSERT_EQ(published.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(published.get(), (Gauges{2, 1, 0}));
}

struct Hook {
    const char* name;
    bool pulledBeforeTheDrop;
    const char* scores; // after the rejoin
};

// Mid-match: the rejoin rebuilds the match as the server has it. A catch reeled in before the drop
// has scored and its object is gone; a hook still out when the connection ended is freed and its
// object lost, so both devices agree on what is left. The match is the new connection's: its shots
// are answered to both.
TEST(SeatHoldSocketTest, ARejoinedMatchHasTheObjectsLeftTheScoresAndTheClock) {
    const Hook hooks[] = {
        {"reeled in", true, R"({"r":703,"d":[100,0]})"},
        {"still out", false, R"({"r":703,"d":[0,0]})"},
    };
    for (const Hook& hook : hooks) {
        SCOPED_TRACE(hook.name);
        GameServerRig rig;
        auto alice = std::make_unique<GameClient>(rig.port());
        GameClient bob(rig.port());
        rig.startMatch(*alice, bob, true);
        ASSERT_TRUE(alice->send(kShootE1));
        ASSERT_TRUE(bob.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
        if (hook.pulledBeforeTheDrop) {
            ASSERT_TRUE(alice->send(R"({"r":202})"));
            ASSERT_TRUE(bob.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));
        }
        alice->vanish();
        ASSERT_TRUE(bob.waitFor(R"({"r":700,"d":["alice"]})"));
        ASSERT_TRUE(bob.waitFor(R"({"r":214,"d":[25]})")) << "the clock runs on while she is away";

        alice = std::make_unique<GameClient>(rig.port());
        ASSERT_TRUE(alice->send(rig.loginOf("alice", true)));
        ASSERT_TRUE(alice->waitFor(R"({"r":702,"d":[3]})"));
        ASSERT_TRUE(alice->waitFor(R"({"h":3})"));
        const auto setup = alice->waitFor(R"({"r":200,"d":[)");
        ASSERT_TRUE(setup);
        const auto map = alice->waitFor(R"({"r":201,"d":[)");
        ASSERT_TRUE(map);
        EXPECT_EQ(map->find("\"e1,"), std::string::npos) << *map;
        EXPECT_NE(map->find("\"c0,"), std::string::npos) << *map;
        EXPECT_TRUE(alice->waitFor(hook.scores));
        EXPECT_TRUE(alice->waitFor(R"({"r":203})"));
        const auto clock = alice->waitFor(R"({"r":214,"d":[)");
        ASSERT_TRUE(clock);
        const int secondsLeft = std::stoi(clock->substr(std::string_view(R"({"r":214,"d":[)").size()));
        EXPECT_GT(secondsLeft, 0);
        EXPECT_LE(secondsLeft, 25);
        EXPECT_TRUE(setup->ends_with("," + std::to_string(secondsLeft) + "]}")) << *setup << ": the time left, not the match's";
        EXPECT_TRUE(bob.waitFor(R"({"r":701,"d":["alice"]})"));

        ASSERT_TRUE(alice->send(R"({"r":207})"));
        const auto left = alice->waitFor(R"({"r":213)");
        ASSERT_TRUE(left);
        EXPECT_EQ(left->find("\"e1\""), std::string::npos) << *left;
        ASSERT_TRUE(alice->send(kShootE1)); // e1 is gone: the same line now takes c0
        EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,-4,"c0"]})"));
        EXPECT_FALSE(heard(bob, R"({"r":209)")) << "the match ran on";
    }
}

// Past the hold the drop is a leave: the match ends with the competitor the winner, and a later
// resume login is a fresh one (the shop of a new room).
TEST(SeatHoldSocketTest, PastTheHoldTheMatchEndsAsALeave) {
    auto config = GameServerRig::quickConfig();
    config.seatHold = 1s;
    GameServerRig rig(config);
    auto alice = std::make_unique<GameClient>(rig.port());
    GameClient bob(rig.port());
    rig.startMatch(*alice, bob, true);
    alice->vanish();
    ASSERT_TRUE(bob.waitFor(R"({"r":700,"d":["alice"]})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[1,1,)"));
    EXPECT_TRUE(bob.waitFor(R"({"r":106,"d":["alice"]})"));

    alice = std::make_unique<GameClient>(rig.port());
    ASSERT_TRUE(alice->send(rig.loginOf("alice", true)));
    EXPECT_TRUE(alice->waitFor(R"({"h":2})"));
    EXPECT_FALSE(heard(*alice, R"({"r":702)"));
}

// Without "k" nothing is held and nothing new is heard: the drop ends the match at once, as a leave,
// and a competitor that never asked to resume hears no 700 of a competitor that did.
TEST(SeatHoldSocketTest, APlayerThatNeverAskedToResumeLeavesAtOnce) {
    GameServerRig rig;
    auto alice = std::make_unique<GameClient>(rig.port());
    GameClient bob(rig.port());
    rig.startMatch(*alice, bob);
    alice->vanish();
    EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[1,1,)"));

    GameClient carol(rig.port());
    ASSERT_TRUE(carol.send(rig.loginOf("carol", true)));
    ASSERT_TRUE(carol.waitFor(R"({"r":100,"d":["0,bob,1,)"));
    // carol sits beside bob, who waited alone; bob never asked to resume.
    ASSERT_TRUE(carol.send(R"({"r":105,"d":"bye"})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":108,"d":[1,"bye"]})"));
    carol.vanish();
    GameClient carolAgain(rig.port());
    ASSERT_TRUE(carolAgain.send(rig.loginOf("carol", true)));
    ASSERT_TRUE(carolAgain.waitFor(R"({"r":702,"d":[1]})"));
    ASSERT_TRUE(carolAgain.send(R"({"r":105,"d":"hi"})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":108,"d":[1,"hi"]})"));
    for (const std::string& event : bob.events()) EXPECT_FALSE(event.starts_with(R"({"r":70)")) << event;
}

// A phone whose network went away may log in again before the server notices the old connection
// is gone: the resume takes the seat over, and the old connection hears what a second login tells it
// (so that another device logged in to the account does not come back in turn).
TEST(SeatHoldSocketTest, AResumeWhileTheOldConnectionLooksAliveTakesTheSeatOver) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob, true);
    GameClient aliceAgain(rig.port());
    ASSERT_TRUE(aliceAgain.send(rig.loginOf("alice", true)));
    ASSERT_TRUE(aliceAgain.waitFor(R"({"r":702,"d":[3]})"));
    EXPECT_TRUE(alice.waitFor(R"({"c":200})"));
    EXPECT_TRUE(alice.waitClosed());
    ASSERT_TRUE(aliceAgain.waitFor(R"({"r":203})"));
    ASSERT_TRUE(aliceAgain.send(kShootE1));
    EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
    EXPECT_FALSE(heard(bob, R"({"r":209)"));
}

} // namespace
