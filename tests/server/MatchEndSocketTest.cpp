// The referee and the match's end over real loopback sockets with a real store: leaving a match is
// lost whichever way the player leaves, the one-match items are gone afterwards (in the stored record
// too), a TNT sets off another in its reach, and a bomb thrown with none left does nothing. Shots aim
// honestly (the object listed is the first the line meets) and are tapped again until the hook is
// free, as a player does, so they hold however long the referee keeps a hook out.

#include "tests/server/ServerRig.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

// Seat 0 rests at (355, 593); on the first level small gold e1 lies 4 degrees to its right, in front of
// c0, and e0 (289, 284) 12 degrees to its left.
constexpr const char* kShootE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";
constexpr const char* kShootE0 = R"({"r":200,"d":"12`e0,316.000000:"})";

// Sends `shot` until `watcher` hears the answer that starts with `answer`.
void shootUntilAnswered(GameClient& shooter, GameClient& watcher, const char* shot, const std::string& answer) {
    const auto until = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(shooter.send(shot));
        if (watcher.waitFor(answer, 100ms)) return;
    }
    FAIL() << "the shot was never answered with " << answer;
}

int count(const std::vector<std::string>& events, std::string_view prefix) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [prefix](const std::string& event) { return event.starts_with(prefix); }));
}

struct LeaveCase {
    const char* name;
    int mode;
};

// Nobody has scored, so only the leaving decides: seat 1 wins 0 to 0, never a draw.
TEST(MatchEndSocketTest, LeavingMidMatchLosesWhicheverWayThePlayerLeaves) {
    const LeaveCase cases[] = {{"surrender", 1}, {"find another competitor", 2}};
    for (const LeaveCase& leave : cases) {
        SCOPED_TRACE(leave.name);
        GameServerRig rig;
        GameClient alice(rig.port()), bob(rig.port());
        rig.startMatch(alice, bob);
        ASSERT_TRUE(alice.send(R"({"r":206,"d":)" + std::to_string(leave.mode) + "}"));
        EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[1,1,0,0]})"));
        EXPECT_TRUE(bob.waitFor(R"({"r":212,"d":[1000,0,1,0,0]})"));
        EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[1000,0,0,0,1]})"));
        const auto aliceRecord = rig.store().loadRecord("alice");
        const auto bobRecord = rig.store().loadRecord("bob");
        ASSERT_TRUE(aliceRecord && bobRecord);
        EXPECT_EQ(std::tie(aliceRecord->win, aliceRecord->draw, aliceRecord->lose), std::tuple(0, 0, 1));
        EXPECT_EQ(std::tie(bobRecord->win, bobRecord->draw, bobRecord->lose), std::tuple(1, 0, 0));
    }
}

TEST(MatchEndSocketTest, ItemsBoughtForAMatchAreGoneAfterItAlsoInTheStoredRecord) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"0`true`true`true"})")); // 250 + 300 + 200
    ASSERT_TRUE(alice.waitFor(R"({"r":104,"d":[true,250,0,true,true,true]})"));
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":202,"d":[0,true,1,false]})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
    ASSERT_TRUE(bob.send(R"({"r":206,"d":1})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":212,"d":[250,0,1,0,0]})"));
    const auto stored = rig.store().loadRecord("alice");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->strength || stored->solution || stored->clover);
    // The server's own copy agrees: the next shop visit starts with none of them.
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"0`false`false`false"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,250,0,false,false,false]})"));
}

struct TntCase {
    const char* name;
    const char* table; // what seat 0's client sends at the start; nullptr: none
};

// Level 8: j2 (270, 375) is the first object on seat 0's line at 20 degrees, and j1 (236, 203) lies
// within 200 points of it. j2's reach holds a3, e0 and e3; a2, a5 and i1 are in j1's reach only. The
// explosion does not chain, as on both clients: j1 goes, what only it would have reached stays.
TEST(MatchEndSocketTest, ATntSetsOffAnotherInItsReach) {
    const TntCase cases[] = {{"the server's own reach", nullptr}, {"the client's table", "j2,a3,e0,e3:j1,a2,a3,a5,i1"}};
    for (const TntCase& tnt : cases) {
        SCOPED_TRACE(tnt.name);
        auto config = GameServerRig::quickConfig();
        config.firstLevel = 8;
        GameServerRig rig(config);
        GameClient alice(rig.port()), bob(rig.port());
        rig.startMatch(alice, bob);
        if (tnt.table) {
            ASSERT_TRUE(alice.send(R"({"r":204,"d":")" + std::string(tnt.table) + R"("})"));
        }
        ASSERT_TRUE(alice.send(R"({"r":200,"d":"20`j2,234.000000:j1,407.000000:i1,521.000000:"})"));
        ASSERT_TRUE(bob.waitFor(R"({"r":205,"d":[0,20,"j2"]})"));
        ASSERT_TRUE(bob.send(R"({"r":207})"));
        const auto left = bob.waitFor(R"({"r":213)");
        ASSERT_TRUE(left);
        for (const char* gone : {"\"j2\"", "\"j1\"", "\"a3\"", "\"e0\"", "\"e3\""})
            EXPECT_EQ(left->find(gone), std::string::npos) << gone << " in " << *left;
        for (const char* kept : {"\"a2\"", "\"a5\"", "\"i1\"", "\"e1\""})
            EXPECT_NE(left->find(kept), std::string::npos) << kept << " in " << *left;
    }
}

// One bomb: it destroys the first catch. The second bomb has none to use: the competitor hears of no
// bomb, the catch comes in and scores, and the totals and the stored record keep 0 bombs.
TEST(MatchEndSocketTest, ABombThrownWithNoneLeftDoesNothing) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"1`false`false`false"})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":104,"d":[true,950,1,)"));
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":203})"));

    shootUntilAnswered(alice, bob, kShootE1, R"({"r":205,"d":[0,-4,"e1"]})");
    ASSERT_TRUE(alice.send(R"({"r":203})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":208})"));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    shootUntilAnswered(alice, bob, kShootE0, R"({"r":205,"d":[0,12,"e0"]})");
    ASSERT_TRUE(alice.send(R"({"r":203})"));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":206,"d":[0,"e",100,100]})")) << "the catch stayed on the hook";
    EXPECT_EQ(count(bob.events(), R"({"r":208)"), 1);

    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[960,0,0,0,1]})"));
    const auto stored = rig.store().loadRecord("alice");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bomb, 0);
}

} // namespace
