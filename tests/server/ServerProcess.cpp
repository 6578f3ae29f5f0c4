/*
 * Runs the server through posix_spawnp with stdout and stderr on one pipe and gathers what it
 * writes in text_. The waits all go through readUntil, which appends one chunk per call and gives
 * false at the end of the output or at the deadline. waitForEnd then reaps the child and sets
 * status_, which tells the destructor that nothing is left to kill.
 */
#include "tests/server/ServerProcess.h"

#include "tests/server/ServerRig.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace servertest {
ServerProcess::ServerProcess(const std::vector<std::string>& arguments, std::vector<std::string> prefix) {
    std::vector<std::string> all = std::move(prefix);
    all.push_back(OREMARSH_SERVER_PROGRAM);
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the copies adddup2 makes on 1
    // and 2 stay open there.
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // The write end is closed in this process by now: while it was open, read could not come to
    // the end of the output.
    output_ = ends[0];
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
}

bool ServerProcess::waitForPorts() {
    if (!waitForOutput("}\n")) return false;
    auto line = text_.find(R"({"web":)");
    if (line == std::string::npos) line = text_.find(R"({"game":)");
    if (line == std::string::npos) return false;
    const auto end = text_.find('}', line);
    const std::string_view ports(text_.data() + line, end - line);
    const auto portOf = [&ports](std::string_view member, int& port) {
        // atoi stops at the first character that is no digit: from {"web":8080,"game":9090} the
        // member "web": gives 8080.
        const auto at = ports.find(member);
        if (at != std::string_view::npos) port = std::atoi(ports.data() + at + member.size());
    };
    portOf(R"("web":)", webPort_);
    portOf(R"("game":)", gamePort_);
    return webPort_ > 0 || gamePort_ > 0;
}

bool ServerProcess::waitForOutput(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (text_.find(text) == std::string::npos)
        if (!readUntil(deadline)) return false;
    return true;
}

int ServerProcess::waitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (readUntil(deadline)) {
    }
    // readUntil gives false for the end of the output and for the deadline alike; the clock tells
    // them apart, and waitpid must not block on a server still running.
    if (pid_ <= 0 || std::chrono::steady_clock::now() >= deadline) return -1;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *status_;
}

int ServerProcess::stop() {
    ::kill(pid_, SIGTERM);
    return waitForEnd();
}

bool ServerProcess::readUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd poller{output_, POLLIN, 0};
    if (output_ < 0 || left <= 0 || ::poll(&poller, 1, static_cast<int>(left)) <= 0) return false;
    char bytes[4096];
    const ssize_t count = ::read(output_, bytes, sizeof bytes);
    if (count <= 0) return false;
    text_.append(bytes, static_cast<std::size_t>(count));
    return true;
}

} // namespace servertest
