// oremarsh-server's web port run as a program against hostile peers: 300 connections that trickle a
// header line a second, say nothing, or send headers without end, while a player discovers, registers
// and logs in; and a second server that asks for the same web port. Timing is the benchmark's
// (bench_web_flood); here every wait has a generous limit, and only the outcome is checked.

#include "app/LocalServer.h"
#include "tests/server/RawHttpClient.h"
#include "tests/support/TempDirectory.h"

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using servertest::getRequest;
using servertest::RawHttpClient;
using servertest::statusOf;

constexpr int kEachKind = 100;
constexpr std::size_t kEndlessBytes = 256 * 1024; // each endless sender's headers, 16 times the cap

struct Ended {
    int status = -1; // -1: still running at the limit (then killed)
    std::string output;
};

// Runs the server with `arguments` until it ends by itself, or kills it after `limit`.
Ended runUntilEnd(const std::vector<std::string>& arguments, std::chrono::milliseconds limit) {
    std::vector<std::string> all{OREMARSH_SERVER_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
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
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (spawned == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd poller{ends[0], POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(left.count())) <= 0) continue; // the limit, or a signal
        char bytes[512];
        const ssize_t count = ::read(ends[0], bytes, sizeof bytes);
        if (count <= 0) break; // the end of its output: it has ended
        ended.output.append(bytes, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    const bool exited = spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    ended.status = exited ? WEXITSTATUS(status) : -1;
    return ended;
}

TEST(WebFloodProgramTest, ASecondServerOnTheSameWebPortStopsAtStart) {
    testsupport::TempDirectory first, second;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, first.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    const std::string port = std::to_string(server->webPort());
    const Ended run = runUntilEnd({"--data", second.path().string(), "--host", "127.0.0.1", "--web-port", port,
                                   "--game-port", "0", "--no-bots"},
                                  RawHttpClient::kLimit);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("oremarsh-server: cannot listen on 127.0.0.1:" + port + ": in use\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("{\"web\""), std::string::npos) << "no ports line: it never served";
    EXPECT_EQ(server->stop(), 0);
}

// What is left of `deadline`: the peers of one kind share one limit, so a fault costs one wait.
std::chrono::milliseconds leftOf(std::chrono::steady_clock::time_point deadline) {
    return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

// The server's resident memory in KiB, from the kernel's account of it.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

// A player's three requests on a thread of their own, told to the test when done.
class Player {
public:
    explicit Player(int port) : thread_([this, port] { play(port); }) {}
    ~Player() { thread_.join(); }

    // Waits up to `limit` for the player to finish; true once it has.
    bool waitDone(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, limit, [this] { return finished_; });
    }
    std::vector<std::string> answers() {
        std::lock_guard lock(mutex_);
        return answers_;
    }

private:
    void play(int port) {
        httplib::Client web("127.0.0.1", port);
        web.set_read_timeout(RawHttpClient::kLimit);
        web.set_connection_timeout(RawHttpClient::kLimit);
        const auto discovery = web.Get("/v1/client/?command=9&module=oremarsh");
        const auto registration = web.Post("/v1/id/reg/", "{acc:flood,pass:pw}", "text/plain");
        const auto login = web.Post("/v1/id/login/", "{acc:flood,pass:pw}", "text/plain");
        std::lock_guard lock(mutex_);
        for (const auto& result : {&discovery, &registration, &login})
            answers_.push_back(*result ? (*result)->body : "no answer");
        finished_ = true;
        done_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::vector<std::string> answers_;
    std::thread thread_;
};

TEST(WebFloodProgramTest, SlowSilentAndEndlessPeersLeaveThePlayerAnsweredAndMemoryBounded) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(OREMARSH_SERVER_PROGRAM, dir.path(), error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    const int port = server->webPort();
    {
        RawHttpClient warm(port);
        ASSERT_TRUE(warm.send(getRequest("/v1/client/?command=9")));
        ASSERT_EQ(statusOf(warm.readAnswer()), 200);
    }
    const long before = residentKiB(server->pid());

    std::vector<std::unique_ptr<RawHttpClient>> silent, slow, endless;
    for (int i = 0; i < kEachKind; ++i) {
        silent.push_back(std::make_unique<RawHttpClient>(port));
        slow.push_back(std::make_unique<RawHttpClient>(port));
        ASSERT_TRUE(slow.back()->send("GET /v1/client/?command=9 HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
        endless.push_back(std::make_unique<RawHttpClient>(port));
    }
    const std::string filler = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    for (auto& client : endless) {
        client->send("GET /v1/client/?command=9 HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        for (std::size_t sent = 0; sent < kEndlessBytes && client->send(filler);) sent += filler.size();
    }
    const auto refusals = std::chrono::steady_clock::now() + RawHttpClient::kLimit;
    for (auto& client : endless) EXPECT_EQ(statusOf(client->readAnswer(leftOf(refusals))), 431);
    const long after = residentKiB(server->pid());
    EXPECT_LT(after - before, 12 * 1024) << "KiB before " << before << ", after " << after;

    Player player(port);
    // Every slow peer sends a line a second until it is refused (30 s at most); between the lines the
    // test waits for the next refusal.
    std::vector<int> refusedWith(kEachKind, 0);
    const auto refusalsEnd = std::chrono::steady_clock::now() + RawHttpClient::kLimit;
    auto nextLines = std::chrono::steady_clock::now();
    for (auto waiting = refusedWith.begin(); waiting != refusedWith.end() && leftOf(refusalsEnd) > 0ms;
         waiting = std::find(refusedWith.begin(), refusedWith.end(), 0)) {
        *waiting = statusOf(slow[static_cast<std::size_t>(waiting - refusedWith.begin())]->readAnswer(1s));
        const bool lineDue = std::chrono::steady_clock::now() >= nextLines;
        if (lineDue) nextLines += 1s;
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (refusedWith[i] != 0) continue;
            if (slow[i]->readable()) refusedWith[i] = statusOf(slow[i]->readAnswer(leftOf(refusalsEnd)));
            else if (lineDue) slow[i]->send("X-Slow: line\r\n");
        }
    }
    EXPECT_EQ(refusedWith, std::vector<int>(kEachKind, 408)) << "a request must arrive whole within 5 s";
    ASSERT_TRUE(player.waitDone(RawHttpClient::kLimit));
    const auto answers = player.answers();
    EXPECT_NE(answers[0].find(R"("accessable":true)"), std::string::npos) << answers[0];
    EXPECT_EQ(answers[1], R"({"code":1})");
    EXPECT_NE(answers[2].find(R"("code":1,"acc":"flood","signature":")"), std::string::npos) << answers[2];
    const auto ends = std::chrono::steady_clock::now() + RawHttpClient::kLimit;
    for (auto& client : silent) EXPECT_TRUE(client->waitClosed(leftOf(ends))) << "a silent peer is closed";
    EXPECT_EQ(server->stop(), 0);
}

} // namespace
