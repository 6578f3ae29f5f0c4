// Rooms, matchmaking and time-outs over real loopback sockets with a real store: the seat a player
// keeps once its competitor has gone elsewhere, "find another" with nobody waiting, the idle time-out
// that only a silent player meets, and the login deadline of a connection that never logs in.

#include "tests/server/ServerRig.h"

#include <gtest/gtest.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

// Seat 0 rests at (355, 593); on the first level small gold e1 lies 4 degrees to its right, in front of c0.
constexpr const char* kSeatZeroShootsE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";

void logIn(GameServerRig& rig, GameClient& client, const std::string& name) {
    ASSERT_TRUE(client.send(rig.loginOf(name)));
    ASSERT_TRUE(client.waitFor(R"({"h":2})"));
}

// bob sat in seat 1 beside alice; she goes to carol, dave sits down beside bob. From then on bob is
// seat 0 in everything the room hears of him, and his shots start from seat 0's rest point.
TEST(LobbySocketTest, ThePlayerWhoStaysIsSeatZeroForEverythingThatFollows) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port()), dave(rig.port());
    rig.seatPair(alice, bob);
    logIn(rig, carol, "carol");
    ASSERT_TRUE(alice.send(R"({"r":104})"));
    ASSERT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0","1,alice,1,0"]})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":106,"d":["alice"]})"));
    logIn(rig, dave, "dave");
    ASSERT_TRUE(bob.waitFor(R"({"r":100,"d":["0,bob,1,0","1,dave,1,0"]})"));

    ASSERT_TRUE(bob.send(R"({"r":105,"d":"still here"})"));
    EXPECT_TRUE(dave.waitFor(R"({"r":108,"d":[0,"still here"]})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    EXPECT_TRUE(dave.waitFor(R"({"r":101,"d":[0]})"));
    ASSERT_TRUE(dave.send(R"({"r":100})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":101,"d":[1]})"));
    ASSERT_TRUE(dave.waitFor(R"({"r":203})"));
    ASSERT_TRUE(bob.send(kSeatZeroShootsE1));
    EXPECT_TRUE(dave.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
}

// Nobody else waits: the one who looks for another competitor gets a room of its own, never the room
// just left beside the same competitor.
TEST(LobbySocketTest, FindAnotherWithNobodyWaitingGivesANewRoomAlone) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":104})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":106,"d":["alice"]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":109,"d":["2"]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0"]})"));
    // Each hears only its own chat: bob's line, sent after alice's was relayed, comes after anything
    // of hers that reached him.
    ASSERT_TRUE(alice.send(R"({"r":105,"d":"anyone?"})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":108,"d":[0,"anyone?"]})"));
    ASSERT_TRUE(bob.send(R"({"r":105,"d":"me"})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"me"]})"));
    for (const std::string& event : bob.events()) EXPECT_NE(event, R"({"r":108,"d":[0,"anyone?"]})") << "a room apart";
    for (const std::string& event : alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":100,"d":["0,bob)")) << event;
}

// The idle time-out counts from the player's last request: one that keeps changing something (a new
// chat line) stays, the silent one beside it is told and dropped; once silent, the first one too.
TEST(LobbySocketTest, OnlyTheSilentPlayerIsTimedOut) {
    auto config = GameServerRig::quickConfig();
    config.idleTimeout = 1s;
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    int line = 0;
    auto speak = [&] { // false once alice is dropped
        const std::string text = "line " + std::to_string(++line);
        return alice.send(R"({"r":105,"d":")" + text + R"("})") &&
               alice.waitFor(R"({"r":108,"d":[0,")" + text + R"("]})").has_value();
    };
    std::optional<std::string> bobTimedOut;
    while (!bobTimedOut) {
        ASSERT_TRUE(speak()) << "alice was dropped";
        bobTimedOut = bob.waitFor(R"({"r":111})", 200ms);
        ASSERT_LT(line, 300) << "bob was never timed out";
    }
    EXPECT_TRUE(bob.waitClosed());
    // alice goes on for longer than the time-out once more.
    const auto until = std::chrono::steady_clock::now() + 2 * config.idleTimeout;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(speak()) << "alice was dropped";
        ASSERT_FALSE(alice.waitFor(R"({"r":111})", 200ms));
    }
    // Silent from now on, she is timed out in her turn: her time-out counts from her last line.
    EXPECT_TRUE(alice.waitFor(R"({"r":111})", 3 * config.idleTimeout));
}

// A connection that never logs in is closed at the login deadline, long before the idle time-out,
// while one that logged in at the same moment stays.
TEST(LobbySocketTest, AConnectionThatNeverLogsInIsClosedAtTheLoginDeadline) {
    auto config = GameServerRig::quickConfig();
    config.loginDeadline = 1s;
    config.idleTimeout = 120s;
    GameServerRig rig(config);
    GameClient silent(rig.port()), alice(rig.port());
    logIn(rig, alice, "alice");
    EXPECT_TRUE(silent.waitClosed(20s));
    EXPECT_TRUE(silent.events().empty()) << "no time-out event for a connection without a player";
    ASSERT_TRUE(alice.send(R"({"r":105,"d":"still here"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":108,"d":[0,"still here"]})"));
}

} // namespace
