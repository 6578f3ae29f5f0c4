// oremarsh-server run as a program: its options, its ports line, two players through a real round
// over HTTP and the game port, SIGTERM in the middle of a match, and the totals after a restart.

#include "app/LocalServer.h"
#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using servertest::GameClient;
using servertest::WriteLock;

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Runs the server to its end with `arguments`, everything it writes kept.
ProgramRun runServer(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{OREMARSH_SERVER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ProgramRun run;
    char bytes[512];
    for (ssize_t count; spawned == 0 && (count = ::read(ends[0], bytes, sizeof bytes)) > 0;)
        run.output.append(bytes, static_cast<std::size_t>(count));
    ::close(ends[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

TEST(ServerProgramTest, HelpAndMistakes) {
    const auto help = runServer({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--web-port N", "--game-port N", "--host ADDR", "--data DIR", "--match-seconds N", "--first-level N",
          "--idle-seconds N", "--broadcast TEXT", "--gift URL", "--log-level L", "--exit-with-parent",
          "--countdown-seconds N", "--bot-wait N", "--no-bots", "--bot-level L", "--max-connections N",
          "--connections-per-address N", "--logins-per-minute N"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    const std::pair<std::vector<std::string>, const char*> mistakes[] = {
        {{"--web-port", "x"}, "--web-port takes a number from 0 to 65535"},
        {{"--game-port", "70000"}, "--game-port takes a number"},
        {{"--match-seconds", "0"}, "--match-seconds takes a number from 1"},
        {{"--log-level", "loud"}, "--log-level takes error, info or debug"},
        {{"--bot-level", "clever"}, "--bot-level takes easy or hard"},
        {{"--bot-wait", "-1"}, "--bot-wait takes a number from 0 to 3600"},
        {{"--max-connections", "0"}, "--max-connections takes a number from 1"},
        {{"--connections-per-address", "0"}, "--connections-per-address takes a number from 1"},
        {{"--logins-per-minute", "many"}, "--logins-per-minute takes a number from 1 to 1000000"},
        {{"--data"}, "--data needs a value"},
        {{"--fly", "1"}, "unknown option --fly"},
    };
    for (const auto& [arguments, message] : mistakes) {
        const auto run = runServer(arguments);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    }
    testsupport::TempDirectory dir;
    const auto notAFolder = dir.path() / "file";
    std::ofstream(notAFolder) << "x";
    const auto run = runServer({"--data", notAFolder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("oremarsh-server:"), std::string::npos) << run.output;
}

// A registered account's session token, through the web API.
std::string registerAndLogIn(httplib::Client& web, const std::string& name) {
    const std::string body = "{acc:" + name + ",pass:pw,}" + name + "}";
    EXPECT_TRUE(web.Post("/v1/id/reg/", body, "text/plain"));
    const auto answer = web.Post("/v1/id/login/", body, "text/plain");
    rapidjson::Document json;
    json.Parse(answer ? answer->body.c_str() : "");
    return json.IsObject() && json.HasMember("signature") ? json["signature"].GetString() : "";
}

std::string loginRequest(const std::string& name, const std::string& token) {
    return R"({"o":"1","u":")" + name + R"(","s":")" + token + R"("})";
}

TEST(ServerProgramTest, TotalsOfFinishedAndInterruptedMatchesOutliveARestart) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string aliceToken = registerAndLogIn(web, "alice");
    const std::string bobToken = registerAndLogIn(web, "bob");
    {
        GameClient alice(server->gamePort()), bob(server->gamePort());
        ASSERT_TRUE(alice.send(loginRequest("alice", aliceToken)));
        ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
        ASSERT_TRUE(bob.send(loginRequest("bob", bobToken)));
        ASSERT_TRUE(bob.waitFor(R"({"h":2})"));
        for (int match = 0; match < 2; ++match) {
            ASSERT_TRUE(alice.send(R"({"r":100})"));
            ASSERT_TRUE(bob.send(R"({"r":100})"));
            ASSERT_TRUE(alice.waitFor(R"({"r":203})"));
            ASSERT_TRUE(bob.waitFor(R"({"r":203})"));
            if (match == 0) {
                ASSERT_TRUE(alice.send(R"({"r":206,"d":1})"));
                ASSERT_TRUE(bob.waitFor(R"({"r":212,"d":[1000,0,1,0,0]})"));
            }
        }
        EXPECT_EQ(server->stop(), 0) << "SIGTERM with a match in progress";
        EXPECT_TRUE(bob.waitFor(R"({"r":209,"d":[0,2,0,0]})")) << "the interrupted match ends by its scores";
        EXPECT_TRUE(alice.waitClosed());
    }
    server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error);
    ASSERT_TRUE(server) << error;
    httplib::Client again("127.0.0.1", server->webPort());
    const auto board = again.Get("/v1/client/?command=14&module=oremarsh&acc=alice");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->body, R"({"code":1,"data":[["bob",1,1,0],["alice",0,1,1]],"me":["alice",0,1,1,2]})");
    EXPECT_EQ(server->stop(), 0);
}

// True once nothing listens on the loopback port any more (the server stopped accepting), checked
// until the limit.
bool portCloses(int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool refused = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
        ::close(probe);
        if (refused) return true;
        std::this_thread::yield();
    }
    return false;
}

TEST(ServerProgramTest, ASaveQueuedAtSigtermIsCommittedAndAnsweredBeforeTheServerEnds) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string token = registerAndLogIn(web, "alice");
    GameClient alice(server->gamePort());
    ASSERT_TRUE(alice.send(loginRequest("alice", token)));
    ASSERT_TRUE(alice.waitFor(R"({"h":2})"));
    {
        WriteLock lock(dir.path() / "oremarsh.db");
        ASSERT_TRUE(alice.send(R"({"r":102,"d":"2`false`false`false"})"));
        ASSERT_TRUE(alice.send(R"({"r":105,"d":"ping"})"));
        ASSERT_TRUE(alice.waitFor(R"({"r":108)")); // the shop visit's save is queued behind the lock
        ASSERT_EQ(::kill(server->pid(), SIGTERM), 0);
        ASSERT_TRUE(portCloses(server->gamePort(), servertest::kWaitLimit)) << "the server is stopping";
    }
    EXPECT_TRUE(alice.waitFor(R"({"r":104,"d":[true,900,2,false,false,false]})"));
    EXPECT_TRUE(alice.waitClosed());
    EXPECT_EQ(server->stop(), 0);
    const auto stored = server::Store(dir.path() / "oremarsh.db").loadRecord("alice");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coin, 900);
    EXPECT_EQ(stored->bomb, 2);
}

} // namespace
