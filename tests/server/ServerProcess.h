#pragma once
// oremarsh-server as a child process for the program tests: what it writes (stdout and stderr
// together) is read as it comes, every wait bounded by servertest::kWaitLimit. Killed when it goes
// unless it has ended.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    // `prefix` comes before the program (a command that runs it as another user, or under prlimit).
    explicit ServerProcess(const std::vector<std::string>& arguments, std::vector<std::string> prefix = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& output() const { return text_; }

    // True once the ports line has come; the ports are read from it (0 for one its role does not serve).
    bool waitForPorts();
    int webPort() const { return webPort_; }
    int gamePort() const { return gamePort_; }
    // True once `text` is in what the server wrote.
    bool waitForOutput(std::string_view text);

    // Its exit status once it has ended and its output is read to the end; -1 when it has not ended
    // within the limit.
    int waitForEnd();
    int stop(); // SIGTERM, then waitForEnd()

private:
    // False at the end of the output or at the deadline.
    bool readUntil(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int output_ = -1;
    std::string text_;
    int webPort_ = 0;
    int gamePort_ = 0;
    std::optional<int> status_;
};

} // namespace servertest
