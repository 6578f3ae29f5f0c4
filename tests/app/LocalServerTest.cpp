// The local server the program starts beside itself: the real oremarsh-server as a child process,
// found by its ports line, answering discovery, stopped cleanly; and the program doing all of it.

#include "app/LocalServer.h"

#include "tests/app/ProgramRun.h"
#include "tests/support/TempDirectory.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program; posix_spawn below needs it to pass on the
// environment.
extern char** environ;

namespace {

const std::filesystem::path kServer = std::filesystem::path(OREMARSH_BINARY_DIR) / "oremarsh-server";

TEST(LocalServerTest, StartsReportsItsPortsAnswersAndStopsCleanly) {
    testsupport::TempDirectory dir;
    std::string error;
    // Failure comes back as an empty result with the reason in error, so the test has to stop
    // there before it uses the server.
    auto server = oremarsh::LocalServer::start(kServer, dir.path() / "server", error);
    ASSERT_TRUE(server) << error;
    EXPECT_EQ(server->apiUrl(), "http://127.0.0.1:" + std::to_string(server->webPort()));
    httplib::Client client("127.0.0.1", server->webPort());
    // The server has two ports: the question goes to the web port, and the answer has to name the
    // game port.
    const auto answer = client.Get("/v1/client/?command=9&module=oremarsh&platform=1&version=1");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find("\"port\":" + std::to_string(server->gamePort())), std::string::npos)
        << answer->body;
    EXPECT_EQ(server->stop(), 0);
    EXPECT_EQ(server->stop(), 0) << "a second stop gives the same answer";
    // The test never creates the server folder, so finding the database there shows that the
    // folder was made on the way and that stopping keeps the data.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "server" / "oremarsh.db"));
    // The result is false only when no response came at all; an HTTP error status would still
    // count as an answer.
    EXPECT_FALSE(client.Get("/v1/client/?command=9")) << "nothing listens any more";
}

TEST(LocalServerTest, AProgramThatCannotStartOrSaysNothingIsReported) {
    testsupport::TempDirectory dir;
    std::string error;
    EXPECT_FALSE(oremarsh::LocalServer::start(dir.path() / "no-such-server", dir.path(), error));
    EXPECT_NE(error.find("no-such-server"), std::string::npos) << error;
    // Cleared so that the next check cannot be met by text left from the first failure. The first
    // program does not exist, while /bin/false does start but exits at once without printing its
    // ports.
    error.clear();
    EXPECT_FALSE(oremarsh::LocalServer::start("/bin/false", dir.path(), error));
    EXPECT_NE(error.find("stopped at start"), std::string::npos) << error;
}

// The address --lan listens on is one other machines can reach: never loopback (empty on a machine
// with no network at all).
TEST(LocalServerTest, TheNetworkAddressIsNeverLoopback) {
    const std::string address = oremarsh::networkAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no network interface";
    in_addr parsed{};
    ASSERT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

class LocalServerProgramTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each run gets its own folder and finds no
    // trace or database of another.
    testsupport::TempDirectory dir_;
};

// The fields of the first trace line of `event`, as a JSON object; empty when there is none.
std::string traceLineOf(const std::filesystem::path& trace, const std::string& event) {
    std::ifstream in(trace);
    std::string line;
    // The closing quote is part of the search, so local-server does not match the line of
    // local-server-stopped. A trace that does not exist yet reads as having no lines, which lets a
    // caller poll for it.
    while (std::getline(in, line))
        if (line.find("\"event\":\"" + event + "\"") != std::string::npos) return line;
    return "";
}

// Paced at 60 frames a second, so that the web answer (from another process) arrives within the run.
TEST_F(LocalServerProgramTest, AHeadlessRunWithTheLocalServerDiscoversThroughItAndStopsIt) {
    // At that pace, 90 frames give the answer about 1.5 seconds to arrive.
    const auto run = runProgram(
        dir_.path(), {"--headless", "--realtime", "--local-server", "--frames", "90", "--trace", "t.jsonl"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto trace = dir_.path() / "t.jsonl";
    rapidjson::Document started;
    started.Parse(traceLineOf(trace, "local-server").c_str());
    // When the event is missing, the parsed text is empty and the document stays null, so this
    // check fails before the port is read.
    ASSERT_TRUE(started.IsObject() && started.HasMember("web")) << "no local-server event";
    EXPECT_NE(traceLineOf(trace, "http-answer").find("\"kind\":1,\"status\":200"), std::string::npos)
        << "discovery answered by the local server";
    EXPECT_NE(traceLineOf(trace, "local-server-stopped").find("\"status\":0"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "data" / "server" / "oremarsh.db"));
    // The port is taken from the trace, since it is known only once the server has started.
    httplib::Client client("127.0.0.1", started["web"].GetInt());
    EXPECT_FALSE(client.Get("/v1/client/?command=9")) << "the server ended with the game";
}

TEST_F(LocalServerProgramTest, AHeadlessRunStartsNoServerUnlessAsked) {
    const auto run = runProgram(dir_.path(), {"--headless", "--frames", "30", "--trace", "t.jsonl"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Two signs are checked: no start event in the trace and no server folder in the data folder.
    EXPECT_EQ(traceLineOf(dir_.path() / "t.jsonl", "local-server"), "");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "server"));
}

// Paced, so that the web answers and the sandbox store's answer arrive within the run.
TEST_F(LocalServerProgramTest, ACoinPurchaseMadeInTheGameIsCreditedOnceByTheLocalServer) {
    const auto script = std::filesystem::path(OREMARSH_SOURCE_DIR) / "tests/app/scripts/online-purchase.txt";
    const auto run = runProgram(dir_.path(), {"--headless", "--realtime", "--local-server", "--frames", "780",
                                              "--input", script.string(), "--trace", "t.jsonl"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto trace = dir_.path() / "t.jsonl";
    EXPECT_NE(traceLineOf(trace, "host").find("\"method\":\"showPurchase\",\"pack\":\"2\""),
              std::string::npos);
    // The confirmed pack's 3,000 coins on top of the 1,000 the server still holds (the bombs were
    // never committed with go).
    std::ifstream in(trace);
    // The whole trace is read instead of stopping at the first match, so that a second credit
    // would raise the count. The comma joins both steps under one condition: a matching line is
    // kept and counted.
    std::string line, credited;
    int answers = 0;
    while (std::getline(in, line))
        if (line.find("\"event\":\"recv\",\"r\":105") != std::string::npos) credited += line, ++answers;
    EXPECT_EQ(answers, 1);
    // The d field is JSON text inside a JSON string, so its inner quotes appear with backslashes
    // in the trace.
    EXPECT_NE(credited.find(R"("d":"[true,4000,\"null\"]")"), std::string::npos) << credited;
}

// Whether something still answers on the web port, asked again until `limit`.
bool answersUntil(int port, bool wanted, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        // A new client each round means that no earlier connection is reused, and the short
        // timeout keeps one attempt from using up the limit.
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(std::chrono::milliseconds(200));
        const bool answers = static_cast<bool>(client.Get("/v1/client/?command=9"));
        // Returns what was last seen, not whether the wait succeeded: if the wanted state never
        // comes, the caller gets its opposite. At least one request is made, even with a limit of
        // zero.
        if (answers == wanted || std::chrono::steady_clock::now() >= deadline) return answers;
    }
}

TEST_F(LocalServerProgramTest, AGameThatIsKilledTakesItsServerWithIt) {
    const auto trace = dir_.path() / "t.jsonl";
    // At 60 frames a second, 100000 frames last almost 28 minutes, so the game is still running
    // when it is killed.
    std::vector<std::string> args{OREMARSH_BINARY_DIR "/oremarsh",
                                  "--headless",
                                  "--realtime",
                                  "--local-server",
                                  "--frames",
                                  "100000",
                                  "--trace",
                                  trace.string(),
                                  "--data-dir",
                                  (dir_.path() / "data").string()};
    // The pointers lead into the strings of args, which must not change or go away before the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t game = 0;
    // posix_spawn returns its error number directly, and zero means success. The test needs the
    // process id so that it can kill the game in the middle of its run.
    ASSERT_EQ(posix_spawn(&game, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    std::string started;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         started.empty() && std::chrono::steady_clock::now() < deadline;)
        started = traceLineOf(trace, "local-server"); // written before the first frame
    rapidjson::Document ports;
    ports.Parse(started.c_str());
    ASSERT_TRUE(ports.IsObject() && ports.HasMember("web")) << "no local-server event";
    const int web = ports["web"].GetInt();
    // The server has to be seen answering first; otherwise the silence checked at the end would
    // prove nothing.
    EXPECT_TRUE(answersUntil(web, true, std::chrono::seconds(30)));
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);
    // SIGKILL cannot be caught, so the game runs no cleanup and the server has to end without
    // being told to. That may take a moment, hence the repeated asking instead of a single
    // request.
    EXPECT_FALSE(answersUntil(web, false, std::chrono::seconds(30))) << "the server outlived its game";
}

} // namespace
