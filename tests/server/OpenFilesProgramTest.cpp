// oremarsh-server as a program under a small open-file limit (run through prlimit): it raises its
// soft limit to the hard one, and when no descriptor is left the game port waits and recovers, says
// so once, and never stops accepting for good.

#include "tests/server/ServerProcess.h"
#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using servertest::GameClient;

// The server started as `prlimit --nofile=LIMITS -- oremarsh-server ...` (prlimit execs it: same pid),
// its ports read.
struct LimitedServer : servertest::ServerProcess {
    LimitedServer(const std::string& limits, const std::filesystem::path& data, std::vector<std::string> options)
        : ServerProcess(withData(data, std::move(options)), {"prlimit", "--nofile=" + limits, "--"}) {
        waitForPorts();
    }
    static std::vector<std::string> withData(const std::filesystem::path& data, std::vector<std::string> options) {
        options.insert(options.begin(), {"--data", data.string(), "--no-bots"});
        return options;
    }
};

// "soft hard" of the process's open-file limit, as the kernel reports it.
std::string openFileLimits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (!line.starts_with("Max open files")) continue;
        unsigned long soft = 0, hard = 0;
        std::sscanf(line.c_str() + std::string_view("Max open files").size(), "%lu %lu", &soft, &hard);
        return std::to_string(soft) + " " + std::to_string(hard);
    }
    return "none";
}

TEST(OpenFilesProgramTest, TheSoftOpenFileLimitIsRaisedToTheHardOne) {
    testsupport::TempDirectory data;
    LimitedServer server("64:4096", data.path(), {});
    ASSERT_GT(server.gamePort(), 0) << server.output();
    EXPECT_EQ(openFileLimits(server.pid()), "4096 4096");
}

TEST(OpenFilesProgramTest, WithoutAFreeDescriptorTheGamePortWaitsSaysSoAndTakesConnectionsAgain) {
    testsupport::TempDirectory data;
    std::string login;
    {
        server::SqliteStore store(data.path() / "oremarsh.db");
        store.createAccount("alice", "not a real hash");
        login = R"({"o":"1","u":"alice","s":")" +
                store.issueToken("alice", server::Store::Clock::now() + std::chrono::hours(1)) + R"("})";
    }
    LimitedServer server("48:48", data.path(), {"--connections-per-address", "1000", "--logins-per-minute", "1000"});
    ASSERT_GT(server.gamePort(), 0) << server.output();
    std::vector<std::unique_ptr<GameClient>> crowd; // the kernel completes their handshakes regardless
    for (int i = 0; i < 60; ++i) crowd.push_back(std::make_unique<GameClient>(server.gamePort()));
    EXPECT_TRUE(server.waitForOutput("game: cannot accept connections")) << server.output();

    // The crowd leaves; until the server has seen its sockets close, a login may still meet a store
    // with no descriptor to spare and be refused, so alice tries again as a player would.
    crowd.clear();
    bool loggedIn = false;
    for (int attempt = 0; attempt < 20 && !loggedIn; ++attempt) {
        GameClient alice(server.gamePort());
        loggedIn = alice.send(login) && alice.waitFor(R"({"h":2})", std::chrono::seconds(1)).has_value();
    }
    EXPECT_TRUE(loggedIn) << server.output();
}

} // namespace
