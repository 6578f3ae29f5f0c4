// Two games on one machine with one data folder, as two players start them: the second uses the
// first's local server and plays under a profile of its own; and once the first has crashed, the
// addresses it left behind are not trusted by the next game, which starts a server of its own.

#include "tests/app/ProgramRun.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::chrono::seconds kWaitLimit{30}; // a safety net on a loaded machine

// The first trace line of `event` in `trace`, empty when there is none (yet).
std::string traceLineOf(const std::filesystem::path& trace, const std::string& event) {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
        if (line.find("\"event\":\"" + event + "\"") != std::string::npos) return line;
    return "";
}

int webPortIn(const std::string& line) {
    rapidjson::Document event;
    event.Parse(line.c_str());
    return event.IsObject() && event.HasMember("web") && event["web"].IsInt() ? event["web"].GetInt() : 0;
}

// A game that runs until it is killed, on the data folder `data`.
class RunningGame {
public:
    RunningGame(const std::filesystem::path& data, const std::filesystem::path& trace) {
        std::vector<std::string> args{OREMARSH_BINARY_DIR "/oremarsh", "--headless", "--realtime", "--local-server",
                                      "--frames", "100000", "--trace", trace.string(), "--data-dir", data.string()};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~RunningGame() { crash(); }
    bool started() const { return pid_ != 0; }
    // Killed as a crash would end it: nothing of its own runs on the way out.
    void crash() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// The trace line of `event` once it is written, within kWaitLimit.
std::string awaitTraceLine(const std::filesystem::path& trace, const std::string& event) {
    std::string line;
    for (auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
         line.empty() && std::chrono::steady_clock::now() < deadline;)
        line = traceLineOf(trace, event);
    return line;
}

// Whether `file` exists, once it does, within kWaitLimit.
bool awaitFile(const std::filesystem::path& file) {
    for (auto deadline = std::chrono::steady_clock::now() + kWaitLimit; std::chrono::steady_clock::now() < deadline;)
        if (std::filesystem::exists(file)) return true;
    return false;
}

class ProfilesProgramTest : public ::testing::Test {
protected:
    // A short paced run on the shared data folder, with the local server as a desktop run has it.
    // The home screen's picture goes to screens/profiles/ in the build folder, for a person to look at.
    RunResult runSecond(const std::string& trace, const std::string& screenshot) {
        const auto pictures = std::filesystem::path(OREMARSH_BINARY_DIR) / "screens" / "profiles";
        std::filesystem::create_directories(pictures);
        RunEnvironment environment;
        environment.withDataDir = false;
        return runProgram(dir_.path(),
                          {"--headless", "--realtime", "--local-server", "--verbose", "--frames", "120", "--trace",
                           trace, "--screenshot", "120:" + (pictures / screenshot).string(), "--data-dir", data().string()},
                          environment);
    }
    // The first game on the data folder, once it has written its server's addresses there.
    int startFirst(RunningGame& first) {
        if (!first.started()) return 0;
        const int web = webPortIn(awaitTraceLine(at("first.jsonl"), "local-server"));
        return awaitFile(data() / "local-server.json") ? web : 0;
    }
    std::filesystem::path data() const { return dir_.path() / "data"; }
    std::filesystem::path at(const std::string& name) const { return dir_.path() / name; }

    testsupport::TempDirectory dir_;
};

TEST_F(ProfilesProgramTest, ASecondGameUsesTheFirstsServerUnderAProfileOfItsOwn) {
    RunningGame first(data(), at("first.jsonl"));
    const int web = startFirst(first);
    ASSERT_NE(web, 0) << "the first game started no server or wrote no addresses";

    const auto second = runSecond("second.jsonl", "second-home.png");
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(webPortIn(traceLineOf(at("second.jsonl"), "shared-server")), web);
    EXPECT_EQ(traceLineOf(at("second.jsonl"), "local-server"), "") << "it started a server of its own";
    EXPECT_NE(traceLineOf(at("second.jsonl"), "http-answer").find("\"kind\":1,\"status\":200"), std::string::npos)
        << "discovery answered by the first game's server";
    EXPECT_NE(second.errors.find("web API http://127.0.0.1:" + std::to_string(web)), std::string::npos)
        << "--verbose names the server's addresses: " << second.errors;
    EXPECT_TRUE(std::filesystem::exists(data() / "player-2" / "game.lock")) << "no profile folder";
    EXPECT_FALSE(std::filesystem::exists(data() / "player-2" / "server"));
}

TEST_F(ProfilesProgramTest, TheAddressesOfAGameThatCrashedAreNotTrusted) {
    RunningGame first(data(), at("first.jsonl"));
    const int deadWeb = startFirst(first);
    ASSERT_NE(deadWeb, 0);
    first.crash();
    ASSERT_TRUE(std::filesystem::exists(data() / "local-server.json")) << "the crash left its addresses behind";

    const auto next = runSecond("next.jsonl", "next-home.png");
    ASSERT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(traceLineOf(at("next.jsonl"), "shared-server"), "") << "it trusted a crashed game's server";
    const int web = webPortIn(traceLineOf(at("next.jsonl"), "local-server"));
    EXPECT_NE(web, 0) << "it started no server of its own";
    EXPECT_NE(web, deadWeb);
    EXPECT_NE(traceLineOf(at("next.jsonl"), "http-answer").find("\"kind\":1,\"status\":200"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(data() / "player-2")) << "the data folder was free: no profile";
    EXPECT_FALSE(std::filesystem::exists(data() / "local-server.json")) << "removed when the game ended";
}

} // namespace
