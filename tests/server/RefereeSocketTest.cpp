// The referee against clients that lie, over real loopback sockets: a pulled sent at once with a burst
// of shots behind it, a shot that lists only a far object, and a chat text that is not UTF-8.

#include "common/net/Frame.h"
#include "server/game/Protocol.h"
#include "tests/server/ServerRig.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

// Seat 0 onto e1 of the first level (small gold 245 points out, in front of c0).
constexpr const char* kShootE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";

server::LobbyConfig honestTimes() {
    server::LobbyConfig config = GameServerRig::quickConfig();
    config.pulledEarlyShare = server::Match::kLatencyShare;
    return config;
}

long countStarting(const std::vector<std::string>& events, std::string_view prefix) {
    return std::count_if(events.begin(), events.end(),
                         [prefix](const std::string& e) { return e.starts_with(prefix); });
}

// 21 shots, each with its pulled at once. The first catch scores only when an honest hook could be
// back: even from its first touch (the near side less the claw, some 175 points out) small gold
// reeling in at 3.5 points a frame needs 1.25 s, 1.12 s less the tenth allowed. The second shot waits
// with that pulled and is answered then; the rest find the hook busy. The held pulled is answered when
// its moment comes, not at the match's next moment scheduled before it.
TEST(RefereeSocketTest, AnInstantPulledScoresOnlyAfterTheShortestHonestTrip) {
    GameServerRig rig(honestTimes());
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    const auto sentAt = std::chrono::steady_clock::now();
    for (int i = 0; i < 21; ++i) {
        ASSERT_TRUE(alice.send(kShootE1));
        ASSERT_TRUE(alice.send(R"({"r":202})"));
    }
    ASSERT_TRUE(alice.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));
    const double answeredAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - sentAt).count();
    EXPECT_GE(answeredAfter, 1.1);
    // At the hook's own moment, not whenever the match's clock is next corrected (every 5 s).
    EXPECT_LT(answeredAfter, 4.0);
    ASSERT_TRUE(alice.waitFor(R"({"r":205,"d":[0,-4,"c0"]})"));
    ASSERT_TRUE(alice.send(R"({"r":207})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":213)"));
    EXPECT_EQ(countStarting(alice.events(), R"({"r":205,"d":[0,)"), 2);
    EXPECT_EQ(countStarting(alice.events(), R"({"r":206,)"), 1);
}

// On level 4 seat 0's line at -69 degrees crosses e10 (380 points out) and e8 (683) squarely, and
// big gold c0 at 818 at the edge of the slack; a list naming only c0 still gets e10.
TEST(RefereeSocketTest, AShotListingOnlyAFarObjectGetsTheFirstOnItsLine) {
    auto config = GameServerRig::quickConfig();
    config.firstLevel = 3;
    GameServerRig rig(config);
    GameClient alice(rig.port()), bob(rig.port());
    rig.startMatch(alice, bob);
    ASSERT_TRUE(alice.send(R"({"r":200,"d":"-69`c0,818.400000:"})"));
    EXPECT_TRUE(bob.waitFor(R"({"r":205,"d":[0,-69,"e10"]})"));
}

// A lead byte and 65,000 continuation bytes: "À" and then one U+FFFD a stray byte, 60 code points.
TEST(RefereeSocketTest, AChatTextThatIsNotUtf8IsRelayedReplacedAndCut) {
    GameServerRig rig;
    GameClient alice(rig.port()), bob(rig.port());
    rig.seatPair(alice, bob);
    std::string frame;
    appendFrame(frame, server::requestBody(RequestCode::Chat, "\xC3" + std::string(65000, '\x80')));
    ASSERT_TRUE(bob.sendBytes(frame));
    std::string relayed = "\xC3\x80";
    for (int i = 0; i < 59; ++i)
        relayed += "\xEF\xBF\xBD";
    EXPECT_TRUE(alice.waitFor(R"({"r":108,"d":[1,")" + relayed + R"("]})"));
}

} // namespace
