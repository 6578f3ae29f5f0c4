// The game port's connection layer over real loopback sockets: what a client that does not read, or
// that floods, costs the server, and what the server keeps bounded for it.

#include "tests/server/ServerRig.h"

#include <gtest/gtest.h>

namespace {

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
    GameClient flooder(rig.port(), 4096);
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
    flood(alice, kLongChat, 100000); // some 8 MB, were it all held
    EXPECT_TRUE(alice.waitClosed());
    lock.release();
    EXPECT_TRUE(bob.waitFor(R"({"r":212,")"));
    EXPECT_EQ(rig.store().loadRecord("bob")->win, 1);
}

} // namespace
