// A whole online round between two real oremarsh processes, headless and scripted, through a real
// oremarsh-server on loopback: both register and log in through the dialogs, meet in one room, shop,
// get ready and play a short match with shots, catches, a bomb and TNT, to its end. Both traces must
// tell the same match, and the server's database must hold the new totals after a restart. The same
// round again with alice's connection cut mid-match: she comes back into it, and both traces agree.
// The round again through a cluster: discovery of a web API sends both games to the same one of two
// game servers over PostgreSQL. And a game that ends while its server is still talking to it.

#include "app/LocalServer.h"
#include "tests/app/CuttableRelay.h"
#include "tests/app/ProgramRun.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <rapidjson/document.h>
#include <thread>

namespace {

const std::filesystem::path kServer = std::filesystem::path(OREMARSH_BINARY_DIR) / "oremarsh-server";
const std::filesystem::path kScripts = std::filesystem::path(OREMARSH_SOURCE_DIR) / "tests/app/scripts";
// The match's action is over within its first four seconds (below); the rest of the 2,000 frames is
// room for answers that come late on a busy machine, which the scripts wait for.
constexpr const char* kMatchSeconds = "12";
constexpr const char* kLevel = "7"; // ten objects, two of them TNT in the middle of the field
constexpr const char* kFrames = "2000";
// The match part of each script: from the first frame after the ready taps the player presses Space
// (and alice B as well) every frame. A shot then leaves on the first frame its miner swings, and the
// swing starts straight down each time the hook is back, so whatever frame the match begins in and
// however the frames lag the server's clock, each player takes the objects under its rest point from
// the top down: on this level the left-hand seat two objects and then a TNT, the right-hand seat two
// objects of its own column. Whichever seat alice has, her bomb destroys her first catch on the hook,
// which bob is told of.
constexpr int kFirstShotFrame = 500;
constexpr int kLastShotFrame = 1990;

// A game-server message a player's trace recorded: its code and its data as compact JSON.
struct Received {
    int code = 0;
    std::string data;
    bool operator==(const Received&) const = default;
};

std::vector<Received> receivedIn(const std::filesystem::path& trace) {
    std::vector<Received> messages;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document event;
        event.Parse(line.c_str());
        if (!event.IsObject() || !event.HasMember("event") || std::string(event["event"].GetString()) != "recv" ||
            !event.HasMember("r") || !event["r"].IsInt())
            continue;
        const bool hasData = event.HasMember("d") && event["d"].IsString();
        messages.push_back({event["r"].GetInt(), hasData ? event["d"].GetString() : ""});
    }
    return messages;
}

// The match events both players are sent alike: set-up, map, start, shots, points, bags, the end.
std::vector<Received> sharedMatchEvents(const std::vector<Received>& messages) {
    std::vector<Received> shared;
    for (const Received& message : messages)
        if ((message.code >= 200 && message.code <= 207) || message.code == 209 || message.code == 215)
            shared.push_back(message);
    return shared;
}

std::size_t count(const std::vector<Received>& messages, int code, const std::string& dataPart = "") {
    std::size_t found = 0;
    for (const Received& message : messages)
        if (message.code == code && message.data.find(dataPart) != std::string::npos) ++found;
    return found;
}

// The web API as one player's game finds it: the real one, except that discovery sends that game to
// a relay in front of the game port.
class RelayedWebApi {
public:
    RelayedWebApi(int webPort, int gamePort, int relayPort) : web_("127.0.0.1", webPort) {
        const std::string real = "\"port\":" + std::to_string(gamePort);
        const std::string relayed = "\"port\":" + std::to_string(relayPort);
        server_.Get(".*", [this, real, relayed](const httplib::Request& request, httplib::Response& response) {
            auto answer = web_.Get(httplib::append_query_params(request.path, request.params));
            if (!answer) return void(response.status = 502);
            std::string body = answer->body;
            if (const auto at = body.find(real); at != std::string::npos) body.replace(at, real.size(), relayed);
            response.status = answer->status;
            response.set_content(body, "application/json");
        });
        server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            httplib::Headers headers; // the signature of an account request, nothing of the connection
            for (const auto& [name, value] : request.headers)
                if (name == "signature") headers.emplace(name, value);
            auto answer = web_.Post(request.path, headers, request.body, request.get_header_value("Content-Type"));
            if (!answer) return void(response.status = 502);
            response.status = answer->status;
            response.set_content(answer->body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~RelayedWebApi() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Client web_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class OnlineRoundProgramTest : public ::testing::Test {
protected:
    // The player's script: the lines before the match from the scripts folder, then the shots.
    std::filesystem::path scriptOf(const std::string& player) {
        const auto script = dir_.path() / player / "input.txt";
        std::ofstream out(script);
        out << std::ifstream(kScripts / ("online-round-" + player + ".txt")).rdbuf();
        for (int frame = kFirstShotFrame; frame <= kLastShotFrame; ++frame) {
            out << frame << " key space\n";
            if (player == "alice") out << frame << " key b\n";
        }
        return script;
    }

    // Runs both players at once, each in its own folder; returns their results.
    std::pair<RunResult, RunResult> playBoth(const std::string& api, const std::string& aliceApi = "") {
        for (const char* player : {"alice", "bob"}) std::filesystem::create_directories(dir_.path() / player);
        auto run = [&](const std::string& player) {
            const auto folder = dir_.path() / player;
            const std::string& address = player == "alice" && !aliceApi.empty() ? aliceApi : api;
            return runProgram(folder, {"--headless", "--realtime", "--api", address, "--frames", kFrames, "--input",
                                       scriptOf(player).string(), "--trace",
                                       (folder / "trace.jsonl").string()});
        };
        RunResult bob;
        std::thread second([&] { bob = run("bob"); }); // only waits for its process
        RunResult alice = run("alice");
        second.join();
        return {alice, bob};
    }

    testsupport::TempDirectory dir_;
};

TEST_F(OnlineRoundProgramTest, TwoPlayersPlayARoundThatBothSeeAlikeAndTheServerKeeps) {
    const auto serverData = dir_.path() / "server";
    std::string error;
    auto server = oremarsh::LocalServer::start(kServer, serverData, error,
                                               {"--match-seconds", kMatchSeconds, "--first-level", kLevel, "--no-bots"});
    ASSERT_TRUE(server) << error;
    const auto [alice, bob] = playBoth(server->apiUrl());
    ASSERT_EQ(alice.status, 0) << alice.errors;
    ASSERT_EQ(bob.status, 0) << bob.errors;
    EXPECT_EQ(server->stop(), 0);

    const auto aliceSaw = receivedIn(dir_.path() / "alice" / "trace.jsonl");
    const auto bobSaw = receivedIn(dir_.path() / "bob" / "trace.jsonl");
    const auto match = sharedMatchEvents(aliceSaw);
    EXPECT_EQ(match, sharedMatchEvents(bobSaw)) << "both devices are told the same match";
    ASSERT_EQ(count(match, 203), 1u) << "the match started";
    ASSERT_EQ(count(match, 209), 1u) << "and ended";
    EXPECT_GE(count(match, 205), 1u) << "some shot caught something";
    EXPECT_GE(count(match, 205, "\"j"), 1u) << "some shot set off TNT";
    EXPECT_GE(count(bobSaw, 208), 1u) << "alice's bomb reached bob";

    // The totals each player was told are what the restarted server lists.
    server = oremarsh::LocalServer::start(kServer, serverData, error);
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    for (const auto& [name, saw] : {std::pair{"alice", aliceSaw}, std::pair{"bob", bobSaw}}) {
        ASSERT_EQ(count(saw, 212), 1u) << name;
        rapidjson::Document totals; // [coin, bomb, win, draw, lose]
        for (const Received& message : saw)
            if (message.code == 212) totals.Parse(message.data.c_str());
        const auto board = web.Get((std::string("/v1/client/?command=14&module=oremarsh&acc=") + name).c_str());
        ASSERT_TRUE(board);
        rapidjson::Document answer;
        answer.Parse(board->body.c_str());
        ASSERT_TRUE(answer.IsObject() && answer["me"].IsArray() && answer["me"].Size() == 5) << board->body;
        EXPECT_EQ(answer["me"][1].GetInt(), totals[2].GetInt()) << name << " wins";
        EXPECT_EQ(answer["me"][2].GetInt(), totals[3].GetInt()) << name << " draws";
        EXPECT_EQ(answer["me"][3].GetInt(), totals[4].GetInt()) << name << " losses";
        EXPECT_EQ(answer["me"][1].GetInt() + answer["me"][2].GetInt() + answer["me"][3].GetInt(), 1) << name;
    }
}

// {"r":206: the first frame of the points a catch scored, as MessagePack packs it.
const std::string kPointsFrameStart("\x82\xa1r\xcc\xce", 5);

// Alice's connection is cut right after her game is told of the match's first points; her game comes
// back into the running match by itself. From then on both are told the same match: every object,
// every point and the end, with the same final scores.
TEST_F(OnlineRoundProgramTest, ACutMidMatchComesBackAndBothSeeTheSameMatchToItsEnd) {
    std::string error;
    auto server = oremarsh::LocalServer::start(kServer, dir_.path() / "server", error,
                                               {"--match-seconds", kMatchSeconds, "--first-level", kLevel, "--no-bots"});
    ASSERT_TRUE(server) << error;
    apptest::CuttableRelay relay(server->gamePort(), kPointsFrameStart);
    RelayedWebApi aliceApi(server->webPort(), server->gamePort(), relay.port());
    const auto [alice, bob] = playBoth(server->apiUrl(), aliceApi.url());
    ASSERT_EQ(alice.status, 0) << alice.errors;
    ASSERT_EQ(bob.status, 0) << bob.errors;
    EXPECT_EQ(server->stop(), 0);
    ASSERT_TRUE(relay.cut());
    EXPECT_EQ(relay.connections(), 2) << "one cut, one to come back on";

    const auto aliceSaw = receivedIn(dir_.path() / "alice" / "trace.jsonl");
    const auto bobSaw = receivedIn(dir_.path() / "bob" / "trace.jsonl");
    ASSERT_EQ(count(aliceSaw, 702, "[3]"), 1u) << "alice was put back into the match";
    // Up to the match's end: after it, whichever game quits first may leave its seat held again.
    const std::vector<Received> bobDuringMatch(
        bobSaw.begin(), std::find_if(bobSaw.begin(), bobSaw.end(), [](const Received& m) { return m.code == 209; }));
    EXPECT_EQ(count(bobDuringMatch, 700, "alice"), 1u);
    EXPECT_EQ(count(bobDuringMatch, 701, "alice"), 1u);
    // Alice's match after her return: its map is what bob's game had left, and what follows is
    // exactly what bob was told from that moment on.
    const auto aliceMatch = sharedMatchEvents(aliceSaw);
    const auto bobMatch = sharedMatchEvents(bobSaw);
    const auto rebuilt = std::find_if(aliceMatch.rbegin(), aliceMatch.rend(), [](const Received& m) { return m.code == 201; });
    ASSERT_NE(rebuilt, aliceMatch.rend());
    ASSERT_EQ(rebuilt.base()->code, 203) << "the rebuilt match starts after its map";
    const std::vector<Received> afterReturn(rebuilt.base() + 1, aliceMatch.end());
    ASSERT_GE(bobMatch.size(), afterReturn.size());
    EXPECT_EQ(afterReturn, std::vector<Received>(bobMatch.end() - std::ptrdiff_t(afterReturn.size()), bobMatch.end()))
        << "both told the same match after the return";
    // No object bob saw taken before she was back is on her map; every object taken afterwards is.
    const auto ids = [](const std::string& list) { // "e1,321,340" entries, or the id of a 205
        std::vector<std::string> found;
        rapidjson::Document array;
        array.Parse(list.c_str());
        for (const auto& entry : array.GetArray())
            if (entry.IsString()) found.push_back(std::string(entry.GetString()).substr(0, std::string(entry.GetString()).find(',')));
        return found;
    };
    const std::vector<std::string> aliceMap = ids(std::prev(rebuilt.base())->data);
    const auto onAliceMap = [&](const std::string& id) {
        return std::find(aliceMap.begin(), aliceMap.end(), id) != aliceMap.end();
    };
    bool back = false;
    for (const Received& message : bobSaw) {
        back = back || message.code == 701;
        if (message.code != 205) continue;
        const std::string caught = ids(message.data).back();
        EXPECT_EQ(onAliceMap(caught), back) << caught << (back ? " taken after her return" : " taken before it");
    }
    ASSERT_EQ(count(aliceMatch, 209), 1u);
    ASSERT_EQ(count(bobMatch, 209), 1u);
    const auto end = [](const std::vector<Received>& match) {
        for (const Received& m : match)
            if (m.code == 209) return m.data.substr(m.data.find(',', m.data.find(',') + 1)); // the two scores
        return std::string();
    };
    EXPECT_EQ(end(aliceMatch), end(bobMatch)) << "the same final scores";
    EXPECT_EQ(count(aliceSaw, 703), 1u);
}

// A web API and two game servers over one PostgreSQL database: discovery sends both games to the
// fuller game server (of two alike, the same one), where they meet and play the round; the other
// game server sees no player.
TEST_F(OnlineRoundProgramTest, TwoPlayersSentByDiscoveryToOneOfTwoGameServersPlayARound) {
    const servertest::PostgresDatabase database;
    servertest::ServerProcess web({"--role", "web", "--database", database.connection(), "--log-level", "error"});
    ASSERT_TRUE(web.waitForPorts()) << web.output();
    std::vector<std::unique_ptr<servertest::ServerProcess>> games;
    for (int i = 0; i < 2; ++i) {
        games.push_back(std::make_unique<servertest::ServerProcess>(std::vector<std::string>{
            "--role", "game", "--database", database.connection(), "--match-seconds", kMatchSeconds,
            "--first-level", kLevel, "--no-bots", "--log-level", "info"}));
        ASSERT_TRUE(games.back()->waitForPorts()) << games.back()->output();
    }
    const std::string api = "http://127.0.0.1:" + std::to_string(web.webPort());
    const auto [alice, bob] = playBoth(api);
    ASSERT_EQ(alice.status, 0) << alice.errors;
    ASSERT_EQ(bob.status, 0) << bob.errors;

    const auto match = sharedMatchEvents(receivedIn(dir_.path() / "alice" / "trace.jsonl"));
    EXPECT_EQ(match, sharedMatchEvents(receivedIn(dir_.path() / "bob" / "trace.jsonl")));
    EXPECT_EQ(count(match, 203), 1u) << "they met and the match started";
    EXPECT_EQ(count(match, 209), 1u) << "and ended";
    int serversPlayedOn = 0;
    for (const auto& game : games) {
        EXPECT_EQ(game->stop(), 0);
        serversPlayedOn += game->output().find("alice logged in") != std::string::npos;
    }
    EXPECT_EQ(serversPlayedOn, 1) << games[0]->output() << games[1]->output();
}

// Alone on the server, a player is joined by the server's bot and plays a whole match against it in the
// real program: the bot's shots and points reach the client as a competitor's would, and the match
// ends with a result.
TEST_F(OnlineRoundProgramTest, ALonePlayerPlaysARoundAgainstTheServersBot) {
    std::string error;
    auto server = oremarsh::LocalServer::start(
        kServer, dir_.path() / "server", error,
        {"--match-seconds", kMatchSeconds, "--first-level", kLevel, "--bot-wait", "0", "--bot-level", "hard"});
    ASSERT_TRUE(server) << error;
    const auto folder = dir_.path() / "alice";
    std::filesystem::create_directories(folder);
    const RunResult alice = runProgram(folder, {"--headless", "--realtime", "--api", server->apiUrl(), "--frames",
                                                kFrames, "--input", scriptOf("alice").string(), "--trace",
                                                (folder / "trace.jsonl").string()});
    ASSERT_EQ(alice.status, 0) << alice.errors;
    EXPECT_EQ(server->stop(), 0);

    const auto saw = receivedIn(folder / "trace.jsonl");
    EXPECT_GE(count(saw, 100, "1,Ada Flint,"), 1u) << "the bot sat down in seat 1";
    EXPECT_GE(count(saw, 101, "[1]"), 1u) << "and got ready";
    ASSERT_EQ(count(saw, 203), 1u) << "the match started";
    EXPECT_GE(count(saw, 205, "[1,"), 1u) << "a shot of the bot caught something";
    EXPECT_GE(count(saw, 206, "[1,"), 1u) << "and scored";
    EXPECT_EQ(count(saw, 209), 1u) << "the match ended";
    EXPECT_EQ(count(saw, 212), 1u) << "with the totals";
}

// The game ends at its frame limit while its game server keeps telling it that the competitor is away
// (each message a toast, its text from the language table): it exits cleanly all the same.
TEST_F(OnlineRoundProgramTest, AGameThatEndsWhileItsServerKeepsTalkingExitsCleanly) {
    std::string error;
    auto server = oremarsh::LocalServer::start(kServer, dir_.path() / "server", error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    testsupport::ScriptedGameServer talker; // discovery sends the game here once it has logged in
    RelayedWebApi api(server->webPort(), server->gamePort(), talker.port());
    // One message a millisecond until the game has ended (faster, and the game falls behind for good).
    std::mutex mutex;
    std::condition_variable gameEnded;
    bool ended = false; // guarded by mutex
    std::thread talk([&] {
        if (!talker.waitForClient()) return;
        const std::string away = *testsupport::ScriptedGameServer::pack(R"({"r":700,"d":["alice"]})");
        std::unique_lock lock(mutex);
        while (!gameEnded.wait_for(lock, std::chrono::milliseconds(1), [&] { return ended; }) &&
               talker.sendFrame(away)) {
        }
    });
    const auto folder = dir_.path() / "bob";
    std::filesystem::create_directories(folder);
    const auto script = folder / "input.txt";
    { // bob's round up to the login dialog's OK: the registration and the login
        std::ifstream round(kScripts / "online-round-bob.txt");
        std::ofstream out(script);
        for (std::string line; std::getline(round, line) && line.rfind("236 ", 0) != 0;) out << line << '\n';
    }
    const RunResult bob = runProgram(folder, {"--headless", "--realtime", "--api", api.url(), "--frames", "420",
                                              "--input", script.string()});
    {
        std::lock_guard lock(mutex);
        ended = true;
    }
    gameEnded.notify_one();
    talk.join();
    EXPECT_EQ(bob.status, 0) << bob.errors;
    EXPECT_EQ(talker.count(R"({"o":"1")"), 1u) << "the game logged in to the talking server";
    EXPECT_EQ(server->stop(), 0);
}

} // namespace
