// A player alone against the server's bot over a real loopback socket: the bot joins after the wait,
// shops, gets ready, shoots, catches and scores by the referee's rules, the match ends with a result
// both accounts keep, and the bot leaves with its competitor. Also the bot's reel-in times.

#include "common/game/ObjKinds.h"
#include "common/net/Frame.h"
#include "common/net/MessageCodec.h"
#include "server/bot/BotPlayer.h"
#include "tests/server/ServerRig.h"
#include "tests/support/ScriptedGameServer.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using servertest::GameClient;
using servertest::GameServerRig;
using namespace std::chrono_literals;

constexpr const char* kBotName = "Ada Flint";
// Seat 0 onto e1 of the first level, which lies in front of c0.
constexpr const char* kShootE1 = R"({"r":200,"d":"-4`e1,245.000000:c0,490.000000:"})";

server::LobbyConfig shortMatch() {
    server::LobbyConfig config = GameServerRig::quickConfig();
    config.matchSeconds = 5;
    return config;
}

server::BotConfig quickBots() {
    server::BotConfig bots;
    bots.wait = 300ms;
    bots.level = server::BotLevel::Hard;
    bots.pace = 0.25; // a human's moves at four times the speed
    return bots;
}

TEST(BotSocketTest, ALonePlayerPlaysAWholeMatchAgainstTheBot) {
    GameServerRig rig(shortMatch(), quickBots());
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(R"({"r":100,"d":["0,alice,1,0"]})"));
    // The bot sits down beside her as any competitor would, then goes through the shop and gets ready.
    ASSERT_TRUE(alice.waitFor(std::string(R"({"r":100,"d":["0,alice,1,0","1,)") + kBotName + R"(,1,0"]})"));
    ASSERT_TRUE(alice.send(R"({"r":102,"d":"0`false`false`false"})"));
    ASSERT_TRUE(alice.send(R"({"r":100})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":101,"d":[1]})"));
    ASSERT_TRUE(alice.waitFor(R"({"h":3})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":203})"));

    ASSERT_TRUE(alice.send(kShootE1));
    ASSERT_TRUE(alice.waitFor(R"({"r":205,"d":[0,-4,"e1"]})"));
    ASSERT_TRUE(alice.send(R"({"r":202})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":206,"d":[0,"e",100,100]})"));

    // The bot's own shots come from its aim, each answered by the referee; its catches score.
    ASSERT_TRUE(alice.waitFor(R"({"r":205,"d":[1,)"));
    ASSERT_TRUE(alice.waitFor(R"({"r":206,"d":[1,)"));
    const auto end = alice.waitFor(R"({"r":209,)", 15s);
    ASSERT_TRUE(end);
    ASSERT_TRUE(alice.waitFor(R"({"r":215,)"));

    int botShots = 0;
    for (const std::string& event : alice.events()) {
        botShots += event.starts_with(R"({"r":204,"d":[1,)") || event.starts_with(R"({"r":205,"d":[1,)");
        EXPECT_FALSE(event.starts_with(R"({"c")")) << event;
    }
    EXPECT_GE(botShots, 2);
    const auto aliceRecord = rig.store().loadRecord("alice");
    const auto botRecord = rig.store().loadRecord(kBotName);
    ASSERT_TRUE(aliceRecord && botRecord);
    EXPECT_EQ(aliceRecord->win + aliceRecord->draw + aliceRecord->lose, 1);
    EXPECT_EQ(aliceRecord->win, botRecord->lose);
    EXPECT_EQ(aliceRecord->lose, botRecord->win);
    EXPECT_EQ(aliceRecord->draw, botRecord->draw);

    // Back in the shop the bot comes round again, ready for another match.
    ASSERT_TRUE(alice.waitFor(R"({"r":103,"d":[1]})"));
    ASSERT_TRUE(alice.waitFor(R"({"r":101,"d":[1]})"));
}

TEST(BotSocketTest, TheBotLeavesWithItsCompetitorAndNobodyCanLogInAsIt) {
    GameServerRig rig(shortMatch(), quickBots());
    {
        GameClient alice(rig.port());
        ASSERT_TRUE(alice.send(rig.loginOf("alice")));
        ASSERT_TRUE(alice.waitFor(std::string(R"({"r":100,"d":["0,alice,1,0","1,)") + kBotName));
        ASSERT_TRUE(alice.send(R"({"r":999})"));
        ASSERT_TRUE(alice.waitClosed());
    }
    // Had the bot stayed, carol would sit down beside it at once; she waits alone until a bot comes.
    GameClient carol(rig.port());
    ASSERT_TRUE(carol.send(rig.loginOf("carol")));
    ASSERT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0"]})"));
    ASSERT_TRUE(carol.waitFor(R"({"r":100,"d":["0,carol,1,0","1,)"));

    // The bot's account takes no password, and a token for another name does not fit it.
    const auto account = rig.store().findAccount(kBotName);
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->first.starts_with("$argon2"));
    GameClient mallory(rig.port());
    const std::string login = rig.loginOf("mallory");
    ASSERT_TRUE(mallory.send(R"({"o":"1","u":")" + std::string(kBotName) + login.substr(login.find(R"(","s")"))));
    EXPECT_TRUE(mallory.waitFor(R"({"c":101})"));
}

// The bot hears that its competitor left a turn of the server's loop later. A second request in the
// same read (a second "Find", or another player's login) must not seat anyone beside it meanwhile:
// the one who looked for another competitor would get the leaving bot back at once.
TEST(BotSocketTest, NobodyIsSeatedBesideABotWhoseCompetitorJustLeft) {
    GameServerRig rig(shortMatch(), quickBots());
    GameClient alice(rig.port());
    ASSERT_TRUE(alice.send(rig.loginOf("alice")));
    ASSERT_TRUE(alice.waitFor(std::string(R"({"r":100,"d":["0,alice,1,0","1,)") + kBotName));
    std::string twoFinds;
    for (int i = 0; i < 2; ++i) appendFrame(twoFinds, *testsupport::ScriptedGameServer::pack(R"({"r":104})"));
    ASSERT_TRUE(alice.sendBytes(twoFinds));
    // After the wait a new bot (under the name now free again) sits down beside her in a room of her own.
    ASSERT_TRUE(alice.waitFor(std::string(R"({"r":100,"d":["0,alice,1,0","1,)") + kBotName));
    int seatingsInTheBotsRoom = 0;
    for (const std::string& event : alice.events()) {
        EXPECT_FALSE(event.starts_with(R"({"r":106)")) << "seated beside the bot that left: " << event;
        seatingsInTheBotsRoom += event == R"({"r":109,"d":["1"]})";
    }
    EXPECT_EQ(seatingsInTheBotsRoom, 1) << "she came back to the room the bot was leaving";
    EXPECT_TRUE(alice.waitFor(R"({"r":101,"d":[1]})")) << "the new bot plays";
}

// Seat 0 rests at (355, 593); an object straight below it at (355, 293) lies 300 points down.
struct ReelCase {
    const char* name;
    std::string mapEntry;
    bool strength;
    double weight; // points per frame taken off the pull
};

TEST(BotPlayerTest, TheBotReelsInForTheRealTimeOfTheWeight) {
    const ReelCase cases[] = {
        {"big gold", "c0,355,293", false, 9.0},
        {"small gold", "e0,355,293", false, 6.5},
        {"big gold with strength", "c0,355,293", true, 9.0},
    };
    for (const ReelCase& reel : cases) {
        SCOPED_TRACE(reel.name);
        server::BotPlayer bot("Ada Flint", server::BotLevel::Hard, 1);
        const auto start = server::BotPlayer::Clock::now();
        auto feed = [&](const std::string& json) {
            rapidjson::Document event;
            event.Parse(json.c_str());
            bot.onEvent(event, start);
        };
        feed(R"({"r":100,"d":["0,Ada Flint,0,0"]})");
        feed(R"({"r":202,"d":[0,)" + std::string(reel.strength ? "true" : "false") + R"(,1,false]})");
        feed(R"({"r":201,"d":[")" + reel.mapEntry + R"("]})");
        feed(R"({"r":203})");
        const auto shot = bot.takeDue(start + 10s);
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(shot[0], server::requestBody(RequestCode::Shoot, std::string("0`") + reel.mapEntry.substr(0, 2) +
                                                                        ",300.000000:"));
        feed(R"({"r":205,"d":[0,0,")" + reel.mapEntry.substr(0, 2) + R"("]})");
        const ObjKind kind = *findObjKindOfId(reel.mapEntry);
        const double reach = 300.0 - kind.height / 2.0;
        const double strength = reel.strength ? 12.0 : 10.0;
        const double seconds = (reach / 7.0 + reach / (strength - reel.weight)) / 60.0;
        ASSERT_TRUE(bot.nextDue());
        EXPECT_NEAR(std::chrono::duration<double>(*bot.nextDue() - start).count(), seconds, 1e-3);
        EXPECT_EQ(bot.takeDue(*bot.nextDue()).front(), server::requestBody(RequestCode::Pulled));
    }
}

// A request the bot sent, read back: its code and its data as text ("" when it has none).
struct SentRequest {
    int code = 0;
    std::string data;
};

SentRequest decoded(const std::string& body) {
    const MessageDocument request = msgToJSON(body.data(), body.size());
    SentRequest sent;
    if (request.parseFailed() || !request.IsObject() || !request.HasMember("r")) return sent;
    sent.code = request["r"].GetInt();
    if (request.HasMember("d") && request["d"].IsString()) sent.data = request["d"].GetString();
    return sent;
}

// Three big stones straight below seat 0 (weight 9: reeled in at 1 point a frame) and one bomb. The
// bot bombs at most one of them; every stone it does not bomb comes in at its real weight's time.
TEST(BotPlayerTest, ABotWithOneBombUsesItOnceThenReelsStonesInAtTheirWeight) {
    const std::vector<std::string> stones{"a0,355,293", "a1,355,200", "a2,355,107"};
    int seedsThatBombed = 0;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        server::BotPlayer bot("Ada Flint", server::BotLevel::Hard, seed);
        auto now = server::BotPlayer::Clock::now();
        auto feed = [&](const std::string& json) {
            rapidjson::Document event;
            event.Parse(json.c_str());
            bot.onEvent(event, now);
        };
        // Takes the bot's requests as they fall due until one with `code`; its data, or nothing.
        auto nextOf = [&](RequestCode code, int& bombsThrown) -> std::optional<std::string> {
            while (const auto due = bot.nextDue()) {
                now = *due;
                for (const std::string& body : bot.takeDue(now)) {
                    const SentRequest sent = decoded(body);
                    bombsThrown += sent.code == static_cast<int>(RequestCode::ThrowBomb);
                    if (sent.code == static_cast<int>(code)) return sent.data;
                }
            }
            return std::nullopt;
        };
        feed(R"({"s":[1000,1,false,false,false,0,0,0]})");
        feed(R"({"r":100,"d":["0,Ada Flint,0,0"]})");
        feed(R"({"r":202,"d":[0,false,1,false]})");
        feed(R"({"r":201,"d":[")" + stones[0] + R"(",")" + stones[1] + R"(",")" + stones[2] + R"("]})");
        feed(R"({"r":203})");
        int bombsThrown = 0;
        for (std::size_t catchNumber = 0; catchNumber < stones.size(); ++catchNumber) {
            int shotsBombs = 0;
            const auto shot = nextOf(RequestCode::Shoot, shotsBombs);
            ASSERT_TRUE(shot) << "catch " << catchNumber;
            const int angle = std::stoi(shot->substr(0, shot->find('`')));
            const std::string id = shot->substr(shot->find('`') + 1, 2);
            ASSERT_EQ(id, "a" + std::to_string(catchNumber)) << *shot;
            feed(R"({"r":205,"d":[0,)" + std::to_string(angle) + R"(,")" + id + R"("]})");
            const auto caughtAt = now;
            int thrownNow = 0;
            ASSERT_TRUE(nextOf(RequestCode::Pulled, thrownNow));
            bombsThrown += shotsBombs + thrownNow;
            if (thrownNow > 0) continue;
            const ObjKind stone = *findObjKindOfId(id);
            const MObj entry = parseMapEntry(stones[catchNumber]);
            const server::Box box{{double(entry.x), double(entry.y)}, stone.width, stone.height};
            const double reach = server::hitAlongShot(server::kRestPoints[0], angle, box)->centre - stone.height / 2.0;
            EXPECT_NEAR(std::chrono::duration<double>(now - caughtAt).count(),
                        server::hookTripSeconds(reach, stone.weight, server::kPullStrength), 1e-3)
                << "catch " << catchNumber;
        }
        EXPECT_LE(bombsThrown, 1);
        seedsThatBombed += bombsThrown;
    }
    EXPECT_GT(seedsThatBombed, 0) << "no seed ever used its bomb: the case is not tried";
}

// After a catch worth a lot the bot is glad, never angry, crying or shocked; a small catch brings nothing.
TEST(BotPlayerTest, AGoodCatchBringsAGladEmotion) {
    std::map<int, int> sent; // emotion number -> times sent after a good catch
    int afterSmallCatches = 0;
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        for (const int points : {600, 100}) {
            server::BotPlayer bot("Ada Flint", server::BotLevel::Hard, seed);
            const auto start = server::BotPlayer::Clock::now();
            const std::string score = std::to_string(points);
            for (const std::string& json : {std::string(R"({"r":100,"d":["0,Ada Flint,0,0"]})"),
                                            std::string(R"({"r":201,"d":["c0,355,293"]})"), std::string(R"({"r":203})"),
                                            R"({"r":206,"d":[0,"c",)" + score + "," + score + "]}"}) {
                rapidjson::Document event;
                event.Parse(json.c_str());
                bot.onEvent(event, start);
            }
            for (const std::string& body : bot.takeDue(start + 10s)) {
                for (int emotion = 1; emotion <= kEmotionCount; ++emotion) {
                    if (body != server::requestBody(RequestCode::Emotion, emotion)) continue;
                    if (points == 600) sent[emotion] += 1;
                    if (points != 600) afterSmallCatches += 1;
                }
            }
        }
    }
    for (const Emotion sad : {Emotion::Angry, Emotion::Cry, Emotion::Shocked})
        EXPECT_EQ(sent.count(static_cast<int>(sad)), 0u) << "emotion " << static_cast<int>(sad);
    EXPECT_GE(sent.size(), 2u) << "the bot should not always show the same face";
    EXPECT_EQ(afterSmallCatches, 0);
}

} // namespace
