// Two real games and the real oremarsh-server: one asks for a private room, the other types the code
// it shows and sits down beside it, and their match starts. The code is drawn at random, so the
// friend's script is written once the first game's trace has it.

#include "app/LocalServer.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/TempDirectory.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

const std::filesystem::path kServer = std::filesystem::path(OREMARSH_BINARY_DIR) / "oremarsh-server";
const std::filesystem::path kScripts = std::filesystem::path(OREMARSH_SOURCE_DIR) / "tests/app/scripts";
constexpr const char* kFrames = "1500"; // 25 s at 60 frames a second: each run's bound
constexpr std::chrono::milliseconds kCodeLimit{20000};

std::string textOf(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The code of the first private-room event in a trace ({"r":160,"d":"[\"ABC234\"]"}), once the other
// process has written it: read again whenever its folder tells of a change, up to kCodeLimit.
std::string codeIn(const std::filesystem::path& trace) {
    const std::regex event(R"re("r":160,"d":"\[\\"([A-Z0-9]{6})\\"\]")re");
    const int changes = ::inotify_init1(IN_CLOEXEC);
    if (changes < 0) return "";
    std::string code;
    const auto until = std::chrono::steady_clock::now() + kCodeLimit;
    if (::inotify_add_watch(changes, trace.parent_path().c_str(), IN_CREATE | IN_MODIFY) >= 0) {
        while (true) {
            std::smatch found;
            const std::string text = textOf(trace);
            if (std::regex_search(text, found, event)) {
                code = found[1];
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd changed{changes, POLLIN, 0};
            char events[4096];
            if (left.count() <= 0 || ::poll(&changed, 1, static_cast<int>(left.count())) <= 0 ||
                ::read(changes, events, sizeof events) <= 0)
                break;
        }
    }
    ::close(changes);
    return code;
}

TEST(PrivateRoomProgramTest, AFriendTypesTheCodeAndTheirMatchStarts) {
    testsupport::TempDirectory dir;
    std::string error;
    auto server = oremarsh::LocalServer::start(kServer, dir.path() / "server", error, {"--no-bots"});
    ASSERT_TRUE(server) << error;
    const auto run = [&](const std::string& player, const std::filesystem::path& script) {
        const auto folder = dir.path() / player;
        return runProgram(folder, {"--headless", "--realtime", "--api", server->apiUrl(), "--frames", kFrames,
                                   "--input", script.string(), "--trace", (folder / "trace.jsonl").string()});
    };
    for (const char* player : {"alice", "bob"}) std::filesystem::create_directories(dir.path() / player);

    RunResult alice;
    std::thread first([&] { alice = run("alice", kScripts / "private-room-alice.txt"); });
    const std::string code = codeIn(dir.path() / "alice" / "trace.jsonl");
    RunResult bob;
    if (!code.empty()) {
        const auto script = dir.path() / "bob" / "input.txt";
        std::ofstream(script) << std::regex_replace(textOf(kScripts / "private-room-bob.txt"), std::regex("CODE"), code);
        bob = run("bob", script);
    }
    first.join();
    ASSERT_FALSE(code.empty()) << "alice's game never showed a code";
    ASSERT_EQ(alice.status, 0) << alice.errors;
    ASSERT_EQ(bob.status, 0) << bob.errors;
    EXPECT_EQ(server->stop(), 0);

    const std::string aliceSaw = textOf(dir.path() / "alice" / "trace.jsonl");
    const std::string bobSaw = textOf(dir.path() / "bob" / "trace.jsonl");
    EXPECT_NE(bobSaw.find(R"("r":161,"d":")" + code), std::string::npos) << "bob's game sent the code it was given";
    EXPECT_NE(bobSaw.find(R"("r":160,"d":"[\")" + code + R"(\"]")"), std::string::npos) << "bob sat in the room";
    for (const std::string& saw : {aliceSaw, bobSaw}) {
        EXPECT_NE(saw.find(R"(0,alice,)"), std::string::npos);
        EXPECT_NE(saw.find(R"(1,bob,)"), std::string::npos);
        EXPECT_NE(saw.find(R"("event":"recv","r":203)"), std::string::npos) << "the match started";
    }
}

} // namespace
