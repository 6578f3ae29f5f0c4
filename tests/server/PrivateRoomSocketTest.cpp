// Private rooms over real loopback sockets with a real store: a code seats the friend who sends it and
// nobody else (not matchmaking, not a bot, not a third player); codes lapse when their room empties or
// waits too long; wrong codes are limited per connection; a malformed join is refused like any
// malformed request.

#include "server/game/PrivateCodes.h"
#include "tests/server/ServerRig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

constexpr std::string_view kCodeEvent = R"({"r":160,"d":[")";

void logIn(GameServerRig& rig, GameClient& client, const std::string& name) {
    ASSERT_TRUE(client.send(rig.loginOf(name)));
    ASSERT_TRUE(client.waitFor(R"({"h":2})"));
}

// Asks for a private room and returns its code ("" and a failure when none comes).
std::string createPrivateRoom(GameClient& client) {
    EXPECT_TRUE(client.send(R"({"r":160})"));
    const auto event = client.waitFor(kCodeEvent);
    EXPECT_TRUE(event);
    if (!event) return {};
    return event->substr(kCodeEvent.size(), server::PrivateCodes::kLength);
}

// Whether `event` is among those received so far (those a wait has passed over included).
bool heard(const GameClient& client, std::string_view event) {
    return std::find(client.events().begin(), client.events().end(), event) != client.events().end();
}

bool join(GameClient& client, const std::string& code) {
    return client.send(R"({"r":161,"d":")" + code + R"("})");
}

TEST(PrivateRoomSocketTest, TheCodeSeatsTheFriendAndNobodyElse) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port()), dave(rig.port());
    logIn(rig, alice, "alice");
    const std::string code = createPrivateRoom(alice);
    ASSERT_EQ(code.size(), server::PrivateCodes::kLength);
    for (char c : code) EXPECT_NE(server::PrivateCodes::kAlphabet.find(c), std::string_view::npos) << code;
    EXPECT_TRUE(heard(alice, R"({"r":100,"d":["0,alice,1,0"]})")) << "alone in the new room before its code";

    // Matchmaking passes the private room by: carol waits alone, bob is seated beside her.
    logIn(rig, carol, "carol");
    ASSERT_TRUE(heard(carol, R"({"r":100,"d":["0,carol,1,0"]})"));
    logIn(rig, bob, "bob");
    ASSERT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0","1,bob,1,0"]})"));

    // Typed in lower case with spaces around, the code takes bob from carol to alice.
    std::string typed = " " + code + " ";
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(join(bob, typed));
    ASSERT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0","1,bob,1,0"]})"));
    EXPECT_TRUE(bob.waitFor(std::string(kCodeEvent) + code + R"("]})")) << "both see the room's code";
    EXPECT_TRUE(carol.waitFor(R"({"r":106,"d":["bob"]})"));

    logIn(rig, dave, "dave");
    ASSERT_TRUE(join(dave, code));
    EXPECT_TRUE(dave.waitFor(R"({"r":161,"d":[2]})")) << "a third player: the room is full";
    ASSERT_TRUE(join(dave, code == "AAAAAA" ? "BBBBBB" : "AAAAAA"));
    EXPECT_TRUE(dave.waitFor(R"({"r":161,"d":[1]})")) << "a code that leads nowhere";

    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(bob.send(R"({"r":100})"));
    EXPECT_TRUE(alice.waitFor(R"({"r":203})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":203})"));
    for (const std::string& event : alice.events())
        EXPECT_FALSE(event.find("carol") != std::string::npos || event.find("dave") != std::string::npos) << event;
}

// The bot joins the player who waits alone in the open, never the one in a private room, though she
// has waited longer: neither when she has just asked for it nor once her friend has left it again.
TEST(PrivateRoomSocketTest, TheBotNeverSitsDownInAPrivateRoom) {
    server::BotConfig bots;
    bots.wait = 200ms;
    GameServerRig rig(GameServerRig::quickConfig(), bots);
    GameClient alice(rig.port()), carol(rig.port()), bob(rig.port());
    logIn(rig, alice, "alice");
    const std::string code = createPrivateRoom(alice);
    logIn(rig, carol, "carol");
    ASSERT_TRUE(join(carol, code));
    ASSERT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0","1,carol,1,0"]})"));
    ASSERT_TRUE(carol.send(R"({"r":999})")); // gone, not waiting elsewhere for bob
    ASSERT_TRUE(alice.waitFor(R"({"r":106,"d":["carol"]})"));

    logIn(rig, bob, "bob");
    ASSERT_TRUE(bob.waitFor(R"({"r":100,"d":["0,bob,1,0","1,)"));
    ASSERT_TRUE(alice.send(R"({"r":105,"d":"still alone?"})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":108,"d":[0,"still alone?"]})"));
    for (const std::string& event : alice.events()) {
        if (event.starts_with(R"({"r":100,"d":["0,alice,1,0","1,)")) {
            EXPECT_NE(event.find(",carol,"), std::string::npos) << event;
        }
    }
}

// A room that empties takes its code with it; one that waits past the lifetime tells its player and
// keeps her, private, without a code; asking again there gives a new one.
TEST(PrivateRoomSocketTest, CodesLapseWhenTheRoomEmptiesOrWaitsTooLong) {
    auto config = GameServerRig::quickConfig();
    config.privateCodeLifetime = 1s;
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port());
    logIn(rig, alice, "alice");
    logIn(rig, bob, "bob");
    logIn(rig, carol, "carol");

    const std::string emptied = createPrivateRoom(carol);
    ASSERT_TRUE(carol.send(R"({"r":104})"));
    ASSERT_TRUE(carol.waitFor(R"({"r":109,)"));
    ASSERT_TRUE(join(bob, emptied));
    EXPECT_TRUE(bob.waitFor(R"({"r":161,"d":[1]})"));

    const std::string lapsed = createPrivateRoom(alice);
    EXPECT_TRUE(alice.waitFor(R"({"r":162,"d":[")" + lapsed + R"("]})"));
    ASSERT_TRUE(join(bob, lapsed));
    EXPECT_TRUE(bob.waitFor(R"({"r":161,"d":[1]})"));
    const std::string renewed = createPrivateRoom(alice);
    EXPECT_NE(renewed, lapsed);
    const auto roomNumbers = std::count_if(alice.events().begin(), alice.events().end(),
                                           [](const std::string& event) { return event.starts_with(R"({"r":109,)"); });
    EXPECT_EQ(roomNumbers, 2) << "the room of her login and the private one, no third";
}

// Ten wrong codes a minute, then even the right one is refused on that connection; another
// connection's tries are its own. A join whose code is not a short text is a bad request.
TEST(PrivateRoomSocketTest, WrongCodesAreLimitedPerConnection) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port()), carol(rig.port());
    logIn(rig, alice, "alice");
    const std::string code = createPrivateRoom(alice);
    logIn(rig, bob, "bob");
    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    for (int i = 0; i < server::PrivateCodes::kMaxWrongTries; ++i) {
        ASSERT_TRUE(join(bob, wrong));
        ASSERT_TRUE(bob.waitFor(R"({"r":161,"d":[1]})")) << i;
    }
    ASSERT_TRUE(join(bob, code));
    EXPECT_TRUE(bob.waitFor(R"({"r":161,"d":[3]})"));

    logIn(rig, carol, "carol");
    ASSERT_TRUE(join(carol, code));
    EXPECT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0","1,carol,1,0"]})"));

    for (const char* request : {R"({"r":161,"d":5})", R"({"r":161})", R"({"r":161,"d":"ABCDEFGHIJKLMNOPQ"})"}) {
        GameClient malformed(rig.port());
        logIn(rig, malformed, "dave");
        ASSERT_TRUE(malformed.send(request));
        EXPECT_TRUE(malformed.waitFor(R"({"c":101})")) << request;
        EXPECT_TRUE(malformed.waitClosed()) << request;
    }
}

} // namespace
