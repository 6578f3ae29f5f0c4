// The game server over real loopback sockets with a real store: logins and their refusals, rooms and
// matchmaking, the shop against the stored coins, purchase credit, chat, and refereed matches (shots
// on and off the line, taken objects, bombs, TNT, surrender, a player vanishing, the clock).

#include "tests/server/ServerRig.h"

#include <gtest/gtest.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;

// Seat 0 rests at (355, 593). On the first level e1 lies at (367, 348) about 3 degrees to the right, in
// front of c0 (396, 104), and e0 at (289, 284) about 12 degrees to the left; on level 5 j0 lies at
// (313, 295), 8 degrees left.
constexpr const char* kShootE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";
constexpr const char* kShootE0 = R"({"r":200,"d":"12`e0,316.000000:"})";

TEST(GameServerSocketTest, LoginAnswersStatePricesPacksRoomAndShop) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    const std::vector<std::string> expected{
        R"({"s":[1000,0,false,false,false,0,0,0]})",
        R"({"r":102,"d":[50,200,300,250]})",
        R"({"r":112,"d":["Handful\n$0.99",1000,"Pouch\n$2.99",3000,"Chest\n$5.99",7000,"Vault\n$9.99",15000]})",
        R"({"r":109,"d":["1"]})",
        R"({"r":100,"d":["0,alice,1,0"]})",
        R"({"r":113,"d":[1]})",
        R"({"h":2})",
    };
    EXPECT_EQ(alice.events(), expected);
}

struct RefusedLogin {
    const char* name;
    std::function<std::string(GameServerRig&)> firstRequest;
    const char* error;
};

TEST(GameServerSocketTest, BadLoginsAndBadFramesGetTheirErrorAndTheConnectionEnds) {
    const RefusedLogin cases[] = {
        {"unknown token", [](GameServerRig&) { return std::string(R"({"o":"1","u":"alice","s":"feed"})"); },
         R"({"c":101})"},
        {"expired token",
         [](GameServerRig& rig) {
             rig.store().createAccount("alice", "x");
             const auto token = rig.store().issueToken("alice", server::Store::Clock::now() - std::chrono::seconds(1));
             return R"({"o":"1","u":"alice","s":")" + token + R"("})";
         },
         R"({"c":101})"},
        {"someone else's token",
         [](GameServerRig& rig) {
             const std::string bobs = rig.loginOf("bob");
             return R"({"o":"1","u":"alice",)" + bobs.substr(bobs.find(R"("s")"));
         },
         R"({"c":101})"},
        {"a request before the login", [](GameServerRig&) { return std::string(R"({"r":100})"); }, R"({"c":101})"},
        {"login with the number 1", [](GameServerRig&) { return std::string(R"({"o":1,"u":"a","s":"b"})"); },
         R"({"c":100})"},
        {"a resume flag that is not true or false",
         [](GameServerRig& rig) {
             const std::string login = rig.loginOf("alice", true);
             return login.substr(0, login.find(R"("k")")) + R"("k":1})";
         },
         R"({"c":101})"},
    };
    GameServerRig rig;
    for (const RefusedLogin& refused : cases) {
        SCOPED_TRACE(refused.name);
        GameClient client(rig.port());
        ASSERT_TRUE(client.send(refused.firstRequest(rig)));
        EXPECT_TRUE(client.waitFor(refused.error));
        EXPECT_TRUE(client.waitClosed());
    }
    GameClient garbage(rig.port());
    ASSERT_TRUE(garbage.sendBytes(std::string("\x00\x03\xc1\xc1\xc1", 5)));
    EXPECT_TRUE(garbage.waitFor(R"({"c":100})"));
    EXPECT_TRUE(garbage.waitClosed());
}

TEST(GameServerSocketTest, BadRequestsOfALoggedInPlayerDropOnlyThatPlayer) {
    const char* refused[] = {
        R"({"r":555})",                                 // unknown code
        R"({"r":205,"d":7})",                           // emotion out of range
        R"({"r":200,"d":"x"})",                         // a shot without its parts
        R"({"r":200,"d":"12`e0,1.0"})",                 // a listed object without its end mark
        R"({"r":200,"d":"91`null"})",                   // an angle beyond straight sideways
        R"({"r":200,"d":"-91`null"})",                  // the same on the other side
        R"({"r":102,"d":"-1`true`false`false"})",       // negative bombs
        R"({"r":102,"d":"1`yes`false`false"})",         // a flag that is not true or false
        R"({"r":204,"d":"e0,e1"})",                     // a TNT group that starts with no TNT
        R"({"r":206,"d":3})",                           // no such way to leave
        R"({"r":106,"d":1})",                           // a number where a flag belongs
        R"({"o":"1","u":"alice","s":"again"})",         // a second login
    };
    GameServerRig rig;
    GameClient carol(rig.port());
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));
    ASSERT_TRUE(carol.waitFor(R"({"h":2})"));
    for (const char* request : refused) {
        SCOPED_TRACE(request);
        GameClient alice(rig.port());
        ASSERT_TRUE(alice.send(rig.loginOf("alice")));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        ASSERT_TRUE(alice.send(request));
        EXPECT_TRUE(alice.waitFor(R"({"c":101})"));
        EXPECT_TRUE(alice.waitClosed());
    }
    ASSERT_TRUE(carol.send(R"({"r":105,"d":"still here"})"));
    EXPECT_TRUE(carol.waitFor(R"({"r":108,"d":[0,"still here"]})"));
}

TEST(GameServerSocketTest, ASecondLoginOfTheAccountDropsTheFirstConnection) {
    GameServerRig rig;
    GameClient first(rig.port());
    ASSERT_TRUE(first.send(rig.loginOf("alice")));
    ASSERT_TRUE(first.waitFor(R"({"h":2})"));
    GameClient second(rig.port());
    ASSERT_TRUE(second.send(rig.loginOf("alice")));
    EXPECT_TRUE(first.waitFor(R"({"c":200})"));
    EXPECT_TRUE(first.waitClosed());
    EXPECT_TRUE(second.waitFor(R"({"r":100,"d":["0,alice,1,0"]})"));
}

TEST(GameServerSocketTest, AWaitingPlayerIsPairedAndFindMovesToAnotherRoom) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));
    EXPECT_TRUE(carol.waitFor(R"({"r":109,"d":["2"]})"));
    EXPECT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0"]})"));

    ASSERT_TRUE(alice.send(R"({"r":104})")); // alice looks for another competitor: carol waits
    EXPECT_TRUE(bob.waitFor(R"({"r":106,"d":["alice"]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":109,"d":["2"]})"));
    EXPECT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0","1,alice,1,0"]})"));
    // bob, left alone, is seat 0 now: the next to arrive sits beside him.
    GameClient dave(rig.port());
    ASSERT_TRUE(dave.send(rig.loginOf("dave")));
    EXPECT_TRUE(bob.waitFor(R"({"r":100,"d":["0,bob,1,0","1,dave,1,0"]})"));
}

TEST(GameServerSocketTest, ShoppingIsCheckedAgainstTheStoredCoins) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"21`false`false`false"})")); // 1050 coins of bombs
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[false,1000,0,false,false,false]})"));
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"2`true`false`true"})")); // 100 + 250 + 200
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,450,2,true,false,true]})"));
    // Held items cost nothing again; the solution would be 300 more than the 450 - 100 left.
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"8`true`true`true"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[false,450,2,true,false,true]})"));
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"9`false`false`false"})")); // exactly the 450 held
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,0,11,true,false,true]})"));
    const auto stored = rig.store().loadRecord("alice");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coin, 0);
    EXPECT_EQ(stored->bomb, 11);
    EXPECT_TRUE(stored->strength && stored->clover && !stored->solution);
}

TEST(GameServerSocketTest, AConfirmedPurchaseIsCreditedOnce) {
    GameServerRig rig;
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    const std::string id = rig.store().openPurchase("alice");
    EXPECT_EQ(rig.store().confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::Confirmed);
    EXPECT_EQ(rig.store().confirmPurchase("alice", id, 1, 1000), server::ConfirmResult::AlreadyConfirmed);
    EXPECT_EQ(rig.store().confirmPurchase("bob", id, 1, 1000), server::ConfirmResult::Unknown);
    ASSERT_TRUE(alice.send(R"({"r":103,"d":1000})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[true,2000,"null"]})"));
    ASSERT_TRUE(alice.send(R"({"r":103,"d":1000})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":105,"d":[false,2000,"null"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->coin, 2000);
}

TEST(GameServerSocketTest, ChatIsRelayedToTheRoomAndCut) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    const std::string longText(70, 'x');
    ASSERT_TRUE(bob.send(R"({"r":105,"d":")" + longText + R"("})"));
    const std::string relayed = R"({"r":108,"d":[1,")" + std::string(60, 'x') + R"("]})";
    EXPECT_TRUE(alice.waitFor(relayed));
    EXPECT_TRUE(bob.waitFor(relayed));
}

TEST(GameServerSocketTest, BothReadyStartsTheMatchWithTheMapBeforeTheStart) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":101,"d":[0]})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":107,"d":[0]})"));
    EXPECT_TRUE(alice.waitFor(R"({"h":3})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":200,"d":[2,30]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":202,"d":[0,false,1,false]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":201,"d":["c0,396,104","c1,815,109","d0,601,212",)"));
    EXPECT_TRUE(alice.waitFor(R"({"r":203})"));
}

TEST(GameServerSocketTest, AShotTakesTheNearestFreeListedObjectOnItsLine) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":200,"d":"40`c0,490.000000:"})")); // c0 listed, but not on a 40 degree line
    EXPECT_TRUE(bob.waitFor(R"({"r":204,"d":[0,40]})"));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    // Both c0 and e0 listed on e0's line: only e0 lies on it.
    ASSERT_TRUE(alice.send(R"({"r":200,"d":"12`c0,490.000000:e0,316.000000:"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,12,"e0"]})"));
    // Seat 1 (at (925, 593)) aims at e0, 64 degrees to its left, while it hangs on alice's hook: the
    // line meets e3 first, listed or not.
    ASSERT_TRUE(bob.send(R"({"r":200,"d":"64`e0,700.000000:"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":205,"d":[1,64,"e3"]})"));
    ASSERT_TRUE(alice.send(kShootE1)); // the hook is still out: ignored
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));
    ASSERT_TRUE(alice.send(R"({"r":207})"));
    const auto left = alice.waitFor(R"({"r":213)");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->find("\"e0\""), std::string::npos);
    EXPECT_NE(left->find("\"e1\""), std::string::npos) << "the ignored shot took nothing";
    for (const std::string& event : alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":205,"d":[0,-4)"));
}

// A client drops a shot whose answer comes more than 3 s after the tap and sends no pulled for it. The
// seat's hook stays busy for the longest trip an honest device could take (out to the field's edge and
// back, at half the frame rate), then swings again and the seat plays on.
TEST(GameServerSocketTest, AHookWhosePulledNeverComesSwingsAgainAfterItsLongestTrip) {
    auto config = GameServerRig::quickConfig();
    config.pulledGrace = std::chrono::milliseconds(0); // only the trip itself, to keep the test short
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    const auto shotAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(alice.send(R"({"r":200,"d":"90`null"})")); // sideways: the edge 355 points off, nothing met
    ASSERT_TRUE(bob.waitFor(R"({"r":204,"d":[0,90]})"));
    ASSERT_TRUE(alice.send(kShootE1)); // the hook is out: ignored
    ASSERT_TRUE(alice.send(R"({"r":205,"d":1})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":210,"d":[0,1]})"));
    for (const std::string& event : bob.events()) EXPECT_FALSE(event.starts_with(R"({"r":205,"d":[0,-4)")) << event;

    // The player taps again and again, as a player whose miner swings does, until the server answers.
    std::optional<std::string> caught;
    while (!caught && std::chrono::steady_clock::now() - shotAt < servertest::kWaitLimit) {
        ASSERT_TRUE(alice.send(kShootE1));
        caught = bob.waitFor(R"({"r":205,"d":[0,-4,"e1"]})", std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(caught) << "the seat never got its hook back";
    const double honestTrip = (355.0 / 7 + 355.0 / 10) / 60; // seconds at 60 frames a second
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - shotAt).count(), 2 * honestTrip);
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));
}

TEST(GameServerSocketTest, ABombDestroysTheObjectOnTheHookAndTellsTheCompetitor) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"1`false`false`false"})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":104,"d":[true,950,1,)"));
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
    ASSERT_TRUE(alice.send(R"({"r":203})")); // nothing on the hook yet: kept
    ASSERT_TRUE(alice.send(kShootE1));
    EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
    ASSERT_TRUE(alice.send(R"({"r":203})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":208})"));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    ASSERT_TRUE(alice.send(R"({"r":207})"));
    const auto left = alice.waitFor(R"({"r":213)");
    ASSERT_TRUE(left);
    EXPECT_EQ(left->find("\"e1\""), std::string::npos);
    for (const std::string& event : alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":206)")) << event;
    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[950,0,0,0,1]})")) << "the bomb was used up";
}

TEST(GameServerSocketTest, TntTakesTheTabledObjectsTheMapAgreesWith) {
    auto config = GameServerRig::quickConfig();
    config.firstLevel = 5;
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    // e1, e2 and e3 lie within 200 points of j0; g1 (at (641, 268)) does not, and c9 is not on the map.
    ASSERT_TRUE(alice.send(R"({"r":204,"d":"j0,e1,e2,e3,g1,c9"})"));
    ASSERT_TRUE(alice.send(R"({"r":200,"d":"8`j0,300.000000:"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,8,"j0"]})"));
    ASSERT_TRUE(bob.send(R"({"r":207})"));
    const auto left = bob.waitFor(R"({"r":213)");
    ASSERT_TRUE(left);
    for (const char* gone : {"\"j0\"", "\"e1\"", "\"e2\"", "\"e3\""}) EXPECT_EQ(left->find(gone), std::string::npos) << gone;
    for (const char* kept : {"\"g1\"", "\"e0\"", "\"e4\""}) EXPECT_NE(left->find(kept), std::string::npos) << kept;
    ASSERT_TRUE(alice.send(R"({"r":202})")); // the hook comes back empty: no points
    ASSERT_TRUE(alice.send(R"({"r":207})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":213)"));
    for (const std::string& event : alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":206)")) << event;
}

TEST(GameServerSocketTest, APlayerVanishingMidMatchLosesAndTheOtherHearsOfIt) {
    GameServerRig rig;
    GameClient alice(rig.port());
    auto bob = std::make_unique<GameClient>(rig.port());
    rig.startMatch(alice, *bob);
    bob->vanish();
    EXPECT_TRUE(alice.waitFor(R"({"r":209,"d":[0,1,0,0]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[1000,0,1,0,0]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":215,"d":[0,1,1,0]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":106,"d":["bob"]})"));
    EXPECT_EQ(rig.store().loadRecord("alice")->win, 1);
    EXPECT_EQ(rig.store().loadRecord("bob")->lose, 1);
    // alice can play on with the next player.
    GameClient carol(rig.port());
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));
    EXPECT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,1","1,carol,1,0"]})"));
}

TEST(GameServerSocketTest, SurrenderEndsTheMatchForTheOtherSeat) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    ASSERT_TRUE(alice.send(kShootE0));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));
    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":211,"d":[0]})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[1,1,0,100]})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":212,"d":[1010,0,0,0,1]})")) << "100 points pay 10 coins";
    ASSERT_TRUE(alice.send(R"({"r":101})")); // back to the shop for the next round
    EXPECT_TRUE(bob.waitFor(R"({"r":103,"d":[0]})"));
}

TEST(GameServerSocketTest, TheClockEndsTheMatchAndTheTotalsAreStoredFirst) {
    auto config = GameServerRig::quickConfig();
    config.matchSeconds = 1;
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    EXPECT_TRUE(alice.waitFor(R"({"r":209,"d":[0,2,0,0]})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":212,"d":[1000,0,0,1,0]})"));
    EXPECT_EQ(rig.store().loadRecord("bob")->draw, 1);
    // Shots after the end are not refereed.
    ASSERT_TRUE(alice.send(kShootE1));
    ASSERT_TRUE(alice.send(R"({"r":105,"d":"gg"})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":108)"));
    for (const std::string& event : alice.events()) EXPECT_FALSE(event.starts_with(R"({"r":205)")) << event;
}

TEST(GameServerSocketTest, AnIdlePlayerIsToldAndDropped) {
    auto config = GameServerRig::quickConfig();
    config.idleTimeout = std::chrono::seconds(1);
    GameServerRig rig(config);
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    EXPECT_TRUE(alice.waitFor(R"({"r":111})"));
    EXPECT_TRUE(alice.waitClosed());
}

TEST(GameServerSocketTest, StoppingEndsMatchesAndClosesEveryConnection) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    ASSERT_TRUE(alice.send(kShootE0));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    ASSERT_TRUE(bob.waitFor(R"({"r":206)"));
    rig.stop();
    EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[0,1,100,0]})"));
    EXPECT_TRUE(alice.waitClosed());
    EXPECT_TRUE(bob.waitClosed());
    EXPECT_EQ(rig.store().loadRecord("alice")->win, 1);
}

} // namespace
