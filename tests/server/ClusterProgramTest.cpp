// Several oremarsh-server processes over one PostgreSQL database as one service: a web API of its own
// and game servers that beat in the servers table. Discovery fills one game server before the next
// and never offers a dead or draining one; players of a server killed mid-match come back through
// discovery to a live one with everything committed; a coin pack confirmed by the web API is credited
// once wherever its player is. Then a drain, and what one SQLite process still answers.

#include "server/store/PostgresStore.h"
#include "tests/server/OpsRig.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <memory>
#include <rapidjson/document.h>
#include <sqlite3.h>

namespace {

using servertest::GameClient;
using servertest::ServerProcess;
using servertest::gameLogin;

constexpr const char* kPassword = "a password";
// A game server then beats every third of it: a killed one is passed over within a second.
constexpr const char* kStaleMs = "1000";
const std::string kBusy = R"({"accessable":false,"reason":"All game servers are busy. Try again in a minute."})";

// What discovery answers: the game server as "host:port", or the whole answer when play is not allowed.
std::string discovered(int webPort) {
    httplib::Client web("127.0.0.1", webPort);
    const auto answer = web.Get("/v1/client/?command=9&module=oremarsh&platform=1&version=1");
    if (!answer) return "no answer";
    rapidjson::Document json;
    json.Parse(answer->body.c_str());
    if (!json.IsObject() || !json.HasMember("accessable") || !json["accessable"].IsTrue()) return answer->body;
    return std::string(json["host"].GetString()) + ":" + std::to_string(json["port"].GetInt());
}

std::string at(const ServerProcess& game) {
    return "127.0.0.1:" + std::to_string(game.gamePort());
}

// True once discovery answers `expected`, asked again and again within the limit.
bool discoveryComesTo(int webPort, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (discovered(webPort) != expected)
        if (std::chrono::steady_clock::now() > deadline) return false;
    return true;
}

// True once the servers table says `players` are on the game server at `port`, read within the limit.
bool rowShows(const std::string& connection, int port, int players) {
    PGconn* db = PQconnectdb(connection.c_str());
    const std::string portText = std::to_string(port);
    const char* values[] = {portText.c_str()};
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        PGresult* result = PQexecParams(db, "SELECT players FROM servers WHERE port = $1", 1, nullptr, values, nullptr,
                                        nullptr, 0);
        shown = PQntuples(result) == 1 && std::atoi(PQgetvalue(result, 0, 0)) == players;
        PQclear(result);
    }
    PQfinish(db);
    return shown;
}

// One database, one web API over it, and game servers started on demand.
class ClusterProgramTest : public testing::Test {
protected:
    ClusterProgramTest()
        : web_({"--role", "web", "--database", database_.connection(), "--sandbox-store", "--heartbeat-stale-ms",
                kStaleMs, "--log-level", "error"}) {}

    void SetUp() override { ASSERT_TRUE(web_.waitForPorts()) << web_.output(); }

    // A game server of this cluster with `options` besides; its ports line has come.
    std::unique_ptr<ServerProcess> game(std::vector<std::string> options = {}) {
        std::vector<std::string> arguments{"--role", "game", "--database", database_.connection(), "--no-bots",
                                           "--countdown-seconds", "0", "--heartbeat-stale-ms", kStaleMs,
                                           "--log-level", "error"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto process = std::make_unique<ServerProcess>(arguments);
        EXPECT_TRUE(process->waitForPorts()) << process->output();
        return process;
    }

    int webPort() const { return web_.webPort(); }
    const std::string& connection() const { return database_.connection(); }
    const std::string& databaseName() const { return database_.name(); }
    // A registered account's session token, from the cluster's web API.
    std::string tokenOf(const std::string& name) {
        httplib::Client client("127.0.0.1", webPort());
        return servertest::registerAndLogIn(client, name, kPassword);
    }

private:
    servertest::PostgresDatabase database_;
    ServerProcess web_;
};

// A player logged in on `game`, its welcome read.
std::unique_ptr<GameClient> logIn(const ServerProcess& game, const std::string& name, const std::string& token) {
    auto client = std::make_unique<GameClient>(game.gamePort());
    EXPECT_TRUE(client->send(gameLogin(name, token)));
    EXPECT_TRUE(client->waitFor(R"({"h":2})")) << name;
    return client;
}

TEST_F(ClusterProgramTest, DiscoveryFillsOneServerThenTheNextAndNeverOffersADeadOrDrainingOne) {
    auto first = game({"--capacity", "3", "--drain-seconds", "60"});
    auto second = game({"--capacity", "3", "--drain-seconds", "60"});
    const std::string offered = discovered(webPort());
    ASSERT_TRUE(offered == at(*first) || offered == at(*second)) << offered;
    ServerProcess& fuller = offered == at(*first) ? *first : *second;
    ServerProcess& other = offered == at(*first) ? *second : *first;

    auto alice = logIn(fuller, "alice", tokenOf("alice"));
    ASSERT_TRUE(rowShows(connection(), fuller.gamePort(), 1));
    EXPECT_EQ(discovered(webPort()), at(fuller)) << "the fuller server, though the other is empty";
    auto bob = logIn(fuller, "bob", tokenOf("bob"));
    auto carol = logIn(fuller, "carol", tokenOf("carol"));
    ASSERT_TRUE(rowShows(connection(), fuller.gamePort(), 3));
    EXPECT_EQ(discovered(webPort()), at(other)) << "the fuller one is at its capacity";

    ASSERT_TRUE(alice->send(R"({"r":100})"));
    ASSERT_TRUE(bob->send(R"({"r":100})"));
    ASSERT_TRUE(alice->waitFor(R"({"r":203})"));
    carol->vanish();
    ASSERT_TRUE(rowShows(connection(), fuller.gamePort(), 2));
    EXPECT_EQ(discovered(webPort()), at(fuller)) << "below its capacity again";
    ASSERT_EQ(::kill(fuller.pid(), SIGTERM), 0);
    EXPECT_TRUE(discoveryComesTo(webPort(), at(other))) << "a draining server is not offered, its match goes on";

    ASSERT_EQ(::kill(other.pid(), SIGKILL), 0);
    EXPECT_TRUE(discoveryComesTo(webPort(), kBusy)) << "a dead server is not offered: " << discovered(webPort());
    EXPECT_EQ(fuller.stop(), 0) << "a second SIGTERM ends the drain";
}

// The ports line names the ports the role serves, the game's members as they always were.
TEST_F(ClusterProgramTest, EachRoleNamesThePortsItServes) {
    const std::pair<const char*, const char*> roles[] = {{"web", R"({"web":W})"}, {"game", R"({"game":G})"},
                                                        {"both", R"({"web":W,"game":G})"}};
    for (const auto& [role, form] : roles) {
        SCOPED_TRACE(role);
        ServerProcess process({"--role", role, "--database", connection(), "--no-bots", "--log-level", "error"});
        ASSERT_TRUE(process.waitForPorts()) << process.output();
        std::string line = form;
        if (const auto web = line.find('W'); web != std::string::npos) line.replace(web, 1, std::to_string(process.webPort()));
        if (const auto game = line.find('G'); game != std::string::npos)
            line.replace(game, 1, std::to_string(process.gamePort()));
        EXPECT_EQ(process.output(), line + "\n");
        EXPECT_EQ(process.stop(), 0) << process.output();
    }
}

// Without the database no server can be chosen: discovery tells the player to wait, as when all are
// busy, and the web API goes on answering.
TEST_F(ClusterProgramTest, ADatabaseOutOfReachOffersNoServer) {
    auto server = game();
    ASSERT_EQ(discovered(webPort()), at(*server));
    servertest::PostgresCluster::shared().administer("DROP DATABASE " + databaseName() + " WITH (FORCE)");
    EXPECT_EQ(discovered(webPort()), kBusy);
    EXPECT_EQ(discovered(webPort()), kBusy) << "asked again";
}

// A game server killed in a match: both players ask discovery again, reach the live server, find what
// was committed before the kill and play a match there whose end is committed.
TEST_F(ClusterProgramTest, PlayersOfAServerKilledMidMatchPlayOnWhereDiscoverySendsThem) {
    auto killed = game({"--match-seconds", "600"});
    const std::string aliceToken = tokenOf("alice"), bobToken = tokenOf("bob");
    ASSERT_EQ(discovered(webPort()), at(*killed));
    auto live = game({"--match-seconds", "2"});
    {
        auto alice = logIn(*killed, "alice", aliceToken);
        auto bob = logIn(*killed, "bob", bobToken);
        ASSERT_TRUE(alice->send(R"({"r":102,"d":"2`false`false`false"})"));
        ASSERT_TRUE(alice->waitFor(R"({"r":104,"d":[true,900,2,)")) << "two bombs bought and saved";
        ASSERT_TRUE(rowShows(connection(), killed->gamePort(), 2));
        EXPECT_EQ(discovered(webPort()), at(*killed)) << "the fuller server";
        ASSERT_TRUE(alice->send(R"({"r":100})"));
        ASSERT_TRUE(bob->send(R"({"r":100})"));
        ASSERT_TRUE(alice->waitFor(R"({"r":203})"));
        ASSERT_EQ(::kill(killed->pid(), SIGKILL), 0);
        EXPECT_TRUE(alice->waitClosed());
    }
    ASSERT_TRUE(discoveryComesTo(webPort(), at(*live))) << discovered(webPort());
    auto alice = logIn(*live, "alice", aliceToken);
    EXPECT_EQ(alice->events().front(), R"({"s":[900,2,false,false,false,0,0,0]})") << "what was committed before";
    auto bob = logIn(*live, "bob", bobToken);
    ASSERT_TRUE(alice->send(R"({"r":100})"));
    ASSERT_TRUE(bob->send(R"({"r":100})"));
    ASSERT_TRUE(alice->waitFor(R"({"r":203})"));
    EXPECT_TRUE(alice->waitFor(R"({"r":212,)")) << "the match ends by its clock, its totals committed";
    EXPECT_TRUE(bob->waitFor(R"({"r":212,)"));
    server::PostgresStore store(connection());
    for (const char* name : {"alice", "bob"}) {
        const auto record = store.loadRecord(name);
        EXPECT_EQ(record->win + record->draw + record->lose, 1) << name << ": the killed match left nothing";
    }
    EXPECT_EQ(store.loadRecord("alice")->bomb, 2);
    EXPECT_EQ(live->stop(), 0);
}

// The answer body of a purchase request or confirmation through the web API.
std::string purchasePost(int webPort, const char* path, const std::string& body, const std::string& token) {
    httplib::Client web("127.0.0.1", webPort);
    const auto answer = web.Post(path, {{"signature", token}}, body, "text/plain");
    return answer ? answer->body : "no answer";
}

TEST_F(ClusterProgramTest, ACoinPackConfirmedWhileThePlayerIsOnAnotherServerIsCreditedOnce) {
    auto first = game(), second = game();
    const std::string token = tokenOf("alice");
    auto alice = logIn(*first, "alice", token);
    rapidjson::Document opened;
    opened.Parse(purchasePost(webPort(), "/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", token).c_str());
    ASSERT_TRUE(opened.IsObject() && opened.HasMember("id"));
    const std::string confirm = "{acc:alice,id:" + std::string(opened["id"].GetString()) + ",pack:2}";
    ASSERT_EQ(purchasePost(webPort(), "/v1/purchase/conf/", confirm, token), R"({"code":1,"money":3000})");
    ASSERT_TRUE(alice->send(R"({"r":103,"d":3000})"));
    EXPECT_TRUE(alice->waitFor(R"({"r":105,"d":[true,4000,)")) << "credited where she plays";
    alice->vanish();

    alice = logIn(*second, "alice", token);
    EXPECT_EQ(alice->events().front(), R"({"s":[4000,0,false,false,false,0,0,0]})") << "not credited again";
    ASSERT_TRUE(alice->send(R"({"r":103,"d":3000})"));
    EXPECT_TRUE(alice->waitFor(R"({"r":105,"d":[false,4000,)"));
    EXPECT_EQ(purchasePost(webPort(), "/v1/purchase/conf/", confirm, token), R"({"code":2})")
        << "a second confirmation credits nothing";
    server::PostgresStore store(connection());
    EXPECT_EQ(store.loadRecord("alice")->coin, 4000);
    EXPECT_TRUE(store.confirmedPurchases("alice").empty());
}

// SIGTERM with --drain-seconds: the running match goes on (an emotion still reaches the other player)
// and ends by its clock, or by the stop at the drain's limit; either way the server then ends by itself.
TEST(DrainProgramTest, ARunningMatchEndsByItselfOrAtTheLimitThenTheServerStops) {
    struct Case {
        const char* what;
        const char* matchSeconds;
        const char* drainSeconds;
    };
    const Case cases[] = {{"the match ends first", "5", "600"}, {"the limit comes first", "600", "3"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        testsupport::TempDirectory dir;
        ServerProcess server({"--data", dir.path().string(), "--no-bots", "--countdown-seconds", "0",
                              "--match-seconds", test.matchSeconds, "--drain-seconds", test.drainSeconds});
        ASSERT_TRUE(server.waitForPorts()) << server.output();
        httplib::Client web("127.0.0.1", server.webPort());
        auto alice = logIn(server, "alice", servertest::registerAndLogIn(web, "alice", kPassword));
        auto bob = logIn(server, "bob", servertest::registerAndLogIn(web, "bob", kPassword));
        ASSERT_TRUE(alice->send(R"({"r":100})"));
        ASSERT_TRUE(bob->send(R"({"r":100})"));
        ASSERT_TRUE(bob->waitFor(R"({"r":203})"));
        ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
        ASSERT_TRUE(server.waitForOutput("game: draining")) << server.output();
        ASSERT_TRUE(alice->send(R"({"r":205,"d":1})"));
        EXPECT_TRUE(bob->waitFor(R"({"r":210,"d":[0,1]})")) << "the match goes on while the server drains";
        EXPECT_TRUE(bob->waitFor(R"({"r":209,)"));
        EXPECT_EQ(server.waitForEnd(), 0) << server.output();
    }
}

// One process with both ports over its SQLite file announces its own game port as it always has (or
// the public address it is given), whatever its row in the servers table says: here, at capacity.
TEST(DiscoveryProgramTest, OneSqliteProcessAnnouncesItsOwnGamePort) {
    testsupport::TempDirectory dir;
    ServerProcess server({"--data", dir.path().string(), "--no-bots", "--capacity", "1", "--public-host",
                          "play.example", "--public-port", "7777", "--heartbeat-stale-ms", kStaleMs});
    ASSERT_TRUE(server.waitForPorts()) << server.output();
    httplib::Client web("127.0.0.1", server.webPort());
    const auto aliceToken = servertest::registerAndLogIn(web, "alice", kPassword);
    auto alice = std::make_unique<GameClient>(server.gamePort());
    ASSERT_TRUE(alice->send(gameLogin("alice", aliceToken)));
    ASSERT_TRUE(alice->waitFor(R"({"h":2})"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.path() / "oremarsh.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    bool full = false;
    while (!full && std::chrono::steady_clock::now() < deadline) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT players FROM servers WHERE port = 7777", -1, &select, nullptr);
        full = sqlite3_step(select) == SQLITE_ROW && sqlite3_column_int(select, 0) == 1;
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    ASSERT_TRUE(full) << "its row says it is at its capacity";
    EXPECT_EQ(discovered(server.webPort()), "play.example:7777");
    EXPECT_EQ(server.stop(), 0);
}

// On one machine a web API may share a game server's SQLite folder: it takes no lock, and discovery
// reads the beats in the file. A second game server on the folder is still refused.
TEST(DiscoveryProgramTest, AWebApiSharesAGameServersSqliteFolder) {
    testsupport::TempDirectory dir;
    const std::string folder = dir.path().string();
    ServerProcess game({"--role", "game", "--data", folder, "--no-bots", "--heartbeat-stale-ms", kStaleMs});
    ASSERT_TRUE(game.waitForPorts()) << game.output();
    ServerProcess web({"--role", "web", "--data", folder, "--heartbeat-stale-ms", kStaleMs});
    ASSERT_TRUE(web.waitForPorts()) << web.output();
    EXPECT_EQ(discovered(web.webPort()), at(game));
    ServerProcess second({"--role", "game", "--data", folder, "--no-bots"});
    EXPECT_EQ(second.waitForEnd(), 1);
    EXPECT_NE(second.output().find("is in use by another server"), std::string::npos) << second.output();
    EXPECT_EQ(game.stop(), 0);
    EXPECT_EQ(discovered(web.webPort()), kBusy) << "a server that stopped is not offered";
    EXPECT_EQ(web.stop(), 0);
}

} // namespace
