// The game port's connection layer over real loopback sockets: what a client that does not read, or
// that floods, costs the server, and what the server keeps bounded for it.

#include "tests/server/ServerRig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using servertest::ClientSocket;
using servertest::GameClient;
using servertest::GameServerRig;

const std::string kLongChat = R"({"r":105,"d":")" + std::string(60, 'x') + R"("})";

// Sends `frame` until `count` are out or the server ends the connection.
void flood(GameClient& client, const std::string& frame, int count) {
    for (int sent = 0; sent < count && client.send(frame); ++sent) {
    }
}

TEST(ConnectionSocketTest, AClientThatStopsReadingIsDroppedAndTheServerGoesOn) {
    GameServerRig rig;
    GameClient flooder(rig.port(), {.receiveBufferBytes = 4096});
    ASSERT_TRUE(flooder.send(rig.loginOf("alice")));
    ASSERT_TRUE(flooder.waitFor(R"({"h":2})"));
    // Every chat comes back to its sender: unread, the echoes pass the queue's limit while a write
    // for this socket waits on the full socket buffer.
    flood(flooder, kLongChat, 200000);
    EXPECT_TRUE(flooder.waitClosed()) << "reading now lets the write in flight finish: the connection must end";

    GameClient next(rig.port());
    ASSERT_TRUE(next.send(rig.loginOf("bob")));
    EXPECT_TRUE(next.waitFor(R"({"h":2})"));
}

TEST(ConnectionSocketTest, APlayerFloodingWhileItsMatchEndIsSavedIsDroppedAndTheEndStillComes) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    servertest::WriteLock lock(rig.database()); // the match's records wait: the room stays Saving
    ASSERT_TRUE(alice.send(R"({"r":206,"d":1})")); // surrender
    ASSERT_TRUE(bob.waitFor(R"({"r":211,"d":[0]})"));
    flood(alice, kLongChat, 100000); // some 7 MB, were it all held
    EXPECT_TRUE(alice.waitClosed());
    lock.release();
    EXPECT_TRUE(bob.waitFor(R"({"r":212,")"));
    EXPECT_EQ(rig.store().loadRecord("bob")->win, 1);
}

// Connects from `address` and logs in until one gets in, within the limit; false when none does.
bool logsInSoon(GameServerRig& rig, const char* address, const std::string& login) {
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        GameClient client(rig.port(), {.from = address});
        if (client.send(login) && client.waitFor(R"({"h":2})")) return true;
    }
    return false;
}

TEST(ConnectionSocketTest, AClosedConnectionWhoseClientDoesNotReadEndsAfterTheGrace) {
    // A queue that takes far more than the kernel's socket buffers (some MB): the close must wait for it.
    GameServerRig rig(GameServerRig::quickConfig(), {},
                      {.perAddress = 1, .queuedBytes = 64 << 20, .closeGrace = std::chrono::milliseconds(200)});
    GameClient alice(rig.port(), {.receiveBufferBytes = 4096, .from = "127.0.0.7"});
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    // Some 10 MB of echoes wait unread, below the queue's limit; then a bad request closes her.
    flood(alice, kLongChat, 140000);
    ASSERT_TRUE(alice.send(R"({"r":555})"));
    // Her address may hold one connection: the next gets in only once hers has ended.
    EXPECT_TRUE(logsInSoon(rig, "127.0.0.7", rig.loginOf("bob")));
}

// Connections that never log in, from one address, as a reconnect flood leaves them.
TEST(ConnectionSocketTest, ConnectionsFromOneAddressLeaveRoomForEveryoneElse) {
    GameServerRig rig(GameServerRig::quickConfig(), {}, {.total = 40, .perAddress = 8, .loginsPerMinute = 1000});
    std::vector<std::unique_ptr<GameClient>> flood;
    for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<GameClient>(rig.port(), ClientSocket{.from = "127.0.0.2"}));
    EXPECT_TRUE(flood.back()->waitClosed()) << "past the address's share";
    GameClient newcomer(rig.port(), {.from = "127.0.0.3"});
    ASSERT_TRUE(newcomer.send(rig.loginOf("alice")));
    EXPECT_TRUE(newcomer.waitFor(R"({"h":2})"));

    // Once the flood is gone its address is welcome again (as soon as the server has seen it go).
    flood.clear();
    EXPECT_TRUE(logsInSoon(rig, "127.0.0.2", rig.loginOf("bob")));
}

TEST(ConnectionSocketTest, AnAddressLogsInAtTheAllowedPaceOnly) {
    GameServerRig rig(GameServerRig::quickConfig(), {}, {.total = 40, .perAddress = 8, .loginsPerMinute = 3});
    const std::string login = rig.loginOf("alice");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GameClient alice(rig.port(), {.from = "127.0.0.4"});
        ASSERT_TRUE(alice.send(login));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    }
    GameClient again(rig.port(), {.from = "127.0.0.4"});
    again.send(login); // may fail: the server closes at once
    EXPECT_FALSE(again.waitFor(R"({"h":2})"));
    EXPECT_TRUE(again.events().empty()) << again.events().front();
    GameClient elsewhere(rig.port(), {.from = "127.0.0.5"});
    ASSERT_TRUE(elsewhere.send(login));
    EXPECT_TRUE(elsewhere.waitFor(R"({"h":2})"));
}

// Sends each player's frames in turn, the next one each round, until every player has had the
// time-out event or the limit passes; returns who had it.
std::vector<bool> repeatUntilTimedOut(std::vector<std::pair<GameClient*, std::vector<std::string>>> players) {
    std::vector<bool> timedOut(players.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    for (std::size_t round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            auto& [client, frames] = players[i];
            if (timedOut[i]) continue;
            client->send(frames[round % frames.size()]);
            timedOut[i] = client->waitFor(R"({"r":111})", std::chrono::milliseconds(20)).has_value();
        }
        if (std::find(timedOut.begin(), timedOut.end(), false) == timedOut.end()) break;
    }
    return timedOut;
}

TEST(ConnectionSocketTest, RequestsThatChangeNothingDoNotKeepAPlayerOnline) {
    auto config = GameServerRig::quickConfig();
    config.idleTimeout = std::chrono::seconds(1);
    config.longestPurchase = std::chrono::seconds(1);
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port());
    rig.seatPair(alice, bob); // alice never gets ready: no match starts
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));
    ASSERT_TRUE(carol.waitFor(R"({"h":2})"));
    const auto timedOut = repeatUntilTimedOut({
        {&alice, {R"({"r":106,"d":true})"}},                    // the time-out's suspension, asked again and again
        {&bob, {R"({"r":100})"}},                               // ready, and ready again
        {&carol, {R"({"r":205,"d":1})", R"({"r":205,"d":2})"}}, // a match's emotions with no match
    });
    EXPECT_EQ(timedOut, (std::vector<bool>{true, true, true}));
}

TEST(ConnectionSocketTest, ActionsAndACoinPurchaseKeepAPlayerOnline) {
    auto config = GameServerRig::quickConfig();
    config.idleTimeout = std::chrono::seconds(1);
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port());
    rig.seatPair(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":106,"d":true})")); // the store's screen is up
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));      // last in: the first whose idle time runs out
    ASSERT_TRUE(carol.waitFor(R"({"h":2})"));
    // bob goes to and fro between ready and the shop; carol does nothing.
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    for (int round = 0; !carol.waitFor(R"({"r":111})", std::chrono::milliseconds(20)); ++round) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        ASSERT_TRUE(bob.send(round % 2 ? R"({"r":101})" : R"({"r":100})"));
    }
    EXPECT_TRUE(carol.waitClosed());
    ASSERT_TRUE(alice.send(R"({"r":106,"d":false})")); // the purchase is over
    ASSERT_TRUE(alice.send(R"({"r":105,"d":"back"})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":108,"d":[0,"back"]})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":108,"d":[0,"back"]})"));
    for (const std::string& event : alice.events()) EXPECT_NE(event, R"({"r":111})");
    for (const std::string& event : bob.events()) EXPECT_NE(event, R"({"r":111})");
}

} // namespace
