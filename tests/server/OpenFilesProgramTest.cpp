// oremarsh-server as a program under a small open-file limit (run through prlimit): it raises its
// soft limit to the hard one, and when no descriptor is left the game port waits and recovers, says
// so once, and never stops accepting for good.

#include "tests/server/ServerRig.h"
#include "tests/support/TempDirectory.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using servertest::GameClient;

// The server started as `prlimit --nofile=LIMITS -- oremarsh-server ...`, everything it writes on
// stdout and stderr read by the test as it comes. prlimit runs the server in its own process.
class LimitedServer {
public:
    LimitedServer(const std::string& limits, const std::filesystem::path& data, std::vector<std::string> options) {
        std::vector<std::string> all{"prlimit", "--nofile=" + limits, "--", OREMARSH_SERVER_PROGRAM, "--data",
                                     data.string(), "--no-bots"};
        all.insert(all.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        if (posix_spawnp(&pid_, "prlimit", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output_ = ends[0];
        int web = 0;
        if (waitForOutput("{\"web\":"))
            std::sscanf(written_.c_str() + written_.find("{\"web\":"), "{\"web\":%d,\"game\":%d}", &web, &gamePort_);
    }
    ~LimitedServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL); // nothing here needs a clean stop
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }

    pid_t pid() const { return pid_; }
    int gamePort() const { return gamePort_; }
    const std::string& output() const { return written_; }

    // True once `text` is in what the server wrote, read until the limit.
    bool waitForOutput(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + servertest::kWaitLimit;
        while (written_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd poller{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&poller, 1, static_cast<int>(left.count())) <= 0) return false;
            char bytes[4096];
            const ssize_t count = ::read(output_, bytes, sizeof bytes);
            if (count <= 0) return false;
            written_.append(bytes, static_cast<std::size_t>(count));
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int gamePort_ = 0;
    std::string written_;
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

    crowd.clear();
    GameClient alice(server.gamePort());
    ASSERT_TRUE(alice.send(login));
    EXPECT_TRUE(alice.waitFor(R"({"h":2})"));
}

} // namespace
