// oremarsh-server run as a program: its options, its ports line, two players through a real round
// over HTTP and the game port, SIGTERM in the middle of a match, and the totals after a restart.

#include "app/LocalServer.h"
#include "tests/server/ServerRig.h"
#include "tests/server/StoreSigning.h"
#include "tests/support/TempDirectory.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/resource.h>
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

// Runs the server to its end with `arguments`, everything it writes kept. One still running after
// kWaitLimit (it should have stopped at its start) is killed: status -1.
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
    pollfd poller{ends[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
    while (spawned == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (::poll(&poller, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t count = ::read(ends[0], bytes, sizeof bytes);
        if (count <= 0) break;
        run.output.append(bytes, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

TEST(ServerProgramTest, HelpAndMistakes) {
    const auto help = runServer({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--web-port N",
                               "--game-port N",
                               "--host ADDR",
                               "--data DIR",
                               "--match-seconds N",
                               "--first-level N",
                               "--idle-seconds N",
                               "--broadcast TEXT",
                               "--gift URL",
                               "--log-level L",
                               "--exit-with-parent",
                               "--countdown-seconds N",
                               "--bot-wait N",
                               "--no-bots",
                               "--bot-level L",
                               "--max-connections N",
                               "--store-secret FILE",
                               "--sandbox-store",
                               "--login-tries N",
                               "--address-login-tries N",
                               "--registrations-per-hour N",
                               "--connections-per-address N",
                               "--logins-per-minute N",
                               "--log-format F",
                               "--metrics-port N",
                               "--metrics-host ADDR",
                               "--console-password-file FILE"})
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
        {{"--login-tries", "0"}, "--login-tries takes a number from 1 to 1000"},
        {{"--address-login-tries", "-1"}, "--address-login-tries takes a number from 0 to 100000"},
        {{"--registrations-per-hour", "x"}, "--registrations-per-hour takes a number from 0 to 100000"},
        {{"--store-secret"}, "--store-secret needs a value"},
        {{"--sandbox-store", "--store-secret", "s"}, "--sandbox-store and --store-secret exclude each other"},
        {{"--log-format", "xml"}, "--log-format takes text or json"},
        {{"--metrics-port", "65536"}, "--metrics-port takes a number from 0 to 65535"},
        {{"--console-password-file", "pw"}, "--console-password-file needs --metrics-port"},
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

TEST(ServerProgramTest, AStoreSecretThatCannotBeUsedStopsTheStart) {
    testsupport::TempDirectory dir;
    namespace fs = std::filesystem;
    struct Case {
        const char* file;
        const char* content; // nullptr: no file
        fs::perms mode;
        const char* reason;
    };
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const Case cases[] = {
        {"missing", nullptr, ownerOnly, ": No such file or directory"},
        {"empty", "", ownerOnly, " is empty"},
        {"blank-line", "\n", ownerOnly, " is empty"},
        {"short", "only 31 bytes of secret text!!\n", ownerOnly, " is shorter than 32 bytes"},
        {"open", "a secret of 32 bytes or more, at least", ownerOnly | fs::perms::others_read,
         ": open to others (mode 604): chmod 600 it"},
        {"folder", nullptr, ownerOnly, ": not a plain file"},
    };
    fs::create_directory(dir.path() / "folder");
    for (const Case& c : cases) {
        const auto file = dir.path() / c.file;
        if (c.content) {
            std::ofstream(file) << c.content;
            fs::permissions(file, c.mode);
        }
        const auto run =
            runServer({"--data", (dir.path() / "data").string(), "--store-secret", file.string()});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(
            run.output.find("oremarsh-server: --store-secret: the store secret " + file.string() + c.reason),
            std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("{\"web\""), std::string::npos) << "nothing was opened";
    }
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

// The answer body of a purchase request or confirmation, or "status N" for any status but 200.
std::string purchasePost(httplib::Client& web, const char* path, const std::string& body,
                         const std::string& token) {
    const auto answer = web.Post(path, {{"signature", token}}, body, "text/plain");
    if (!answer) return "no answer";
    return answer->status == 200 ? answer->body : "status " + std::to_string(answer->status);
}

TEST(ServerProgramTest, APurchaseIsPaidOnlyByTheStoresSignedReport) {
    testsupport::TempDirectory dir;
    const std::string secret = "the store's secret, read from its file once";
    const auto secretFile = dir.path() / "store-secret";
    std::ofstream(secretFile) << secret << "\n";
    std::filesystem::permissions(secretFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path() / "data", error,
                                               {"--store-secret", secretFile.string()});
    ASSERT_TRUE(server) << error;
    httplib::Client web("127.0.0.1", server->webPort());
    const std::string token = registerAndLogIn(web, "alice");
    rapidjson::Document opened;
    opened.Parse(purchasePost(web, "/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", token).c_str());
    ASSERT_TRUE(opened.IsObject() && opened.HasMember("id"));
    const std::string id = opened["id"].GetString();
    const std::string confirm = "{acc:alice,id:" + id + ",pack:2}";
    EXPECT_EQ(purchasePost(web, "/v1/purchase/conf/", confirm, token), R"({"code":3})");
    const std::string report = servertest::storeReportBody(id, 2, "from-the-store-001");
    const auto paid =
        web.Post("/v1/store/paid", {{"store-signature", servertest::storeSignature(secret, report)}}, report,
                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->body, R"({"code":1})");
    EXPECT_EQ(purchasePost(web, "/v1/purchase/conf/", confirm, token), R"({"code":1,"money":3000})");
    EXPECT_EQ(server->stop(), 0);

    // Neither a store secret nor the sandbox: no purchase opens.
    server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path() / "data", error);
    ASSERT_TRUE(server) << error;
    httplib::Client again("127.0.0.1", server->webPort());
    const std::string second = registerAndLogIn(again, "alice");
    EXPECT_EQ(purchasePost(again, "/v1/purchase/reqs/", "{module:oremarsh,acc:alice}", second),
              R"({"code":2})");
    EXPECT_EQ(server->stop(), 0);
}

// The server's peak memory in kilobytes over a run of it in which `act` is done with its web port.
long peakKilobytesWhile(const std::vector<std::string>& arguments,
                        const std::function<void(int webPort)>& act) {
    std::vector<std::string> all{OREMARSH_SERVER_PROGRAM, "--web-port", "0", "--game-port", "0", "--no-bots"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string line;
    char byte = 0;
    pollfd poller{ends[0], POLLIN, 0};
    while (spawned == 0 && line.find('\n') == std::string::npos &&
           ::poll(&poller, 1, static_cast<int>(servertest::kWaitLimit.count())) > 0 &&
           ::read(ends[0], &byte, 1) == 1)
        line += byte;
    ::close(ends[0]);
    if (spawned != 0) return -1;
    rapidjson::Document ports;
    ports.Parse(line.c_str());
    if (ports.IsObject() && ports.HasMember("web") && ports["web"].IsInt()) act(ports["web"].GetInt());
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    return usage.ru_maxrss;
}

// An unknown name is checked against a dummy hash, so its answer costs what a known name's does. That
// cost shows, without a clock, in the memory Argon2id fills (64 MiB with the limits the server uses).
TEST(ServerProgramTest, ALoginOfAnUnknownNameRunsThePasswordHash) {
    testsupport::TempDirectory dir;
    const long peak = peakKilobytesWhile({"--data", dir.path().string()}, [](int webPort) {
        httplib::Client web("127.0.0.1", webPort);
        const auto answer = web.Post("/v1/id/login/", "{acc:nobody,pass:guess}", "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, R"({"code":2})");
    });
    EXPECT_GE(peak, 64 * 1024);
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
