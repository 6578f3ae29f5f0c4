#pragma once
// The load benchmark's processes. TargetProcess: a program it starts and measures (an oremarsh-server
// or a bench_echo_floor), which prints a JSON line with its ports once it listens; started with
// posix_spawn and an argument vector, stopped with SIGTERM and a bounded wait. Beside it, what /proc
// says of a process, the open-file limit, and load client processes made by fork.
//
// Threads: the benchmark's main thread. A client is forked before any thread or Asio loop exists.

#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace bench {

// One measured child program.
class TargetProcess {
public:
    static constexpr int kStartLimitMs = 30000; // for the ports line (a server opening a big database)
    static constexpr int kStopLimitMs = 30000;  // after SIGTERM, before SIGKILL

    // `command` starts with the program's path; null, with `error` saying why, when it does not start
    // or prints no ports line in time.
    static std::unique_ptr<TargetProcess> start(const std::vector<std::string>& command, std::string& error);
    ~TargetProcess();
    TargetProcess(const TargetProcess&) = delete;
    TargetProcess& operator=(const TargetProcess&) = delete;

    pid_t pid() const { return pid_; }
    int gamePort() const { return gamePort_; }
    int webPort() const { return webPort_; }
    // Its exit status (-1 when it had to be killed); later calls return the same.
    int stop();

private:
    explicit TargetProcess(pid_t pid) : pid_(pid) {}
    bool readPorts(int output, std::string& error);

    pid_t pid_;
    int gamePort_ = 0;
    int webPort_ = 0;
    bool stopped_ = false;
    int status_ = -1;
};

// User and system CPU the process has used, in seconds (clock-tick resolution); -1 when unreadable.
double cpuSeconds(pid_t pid);
// A field of /proc/PID/status in kB ("VmHWM", "VmRSS"); 0 when it cannot be read.
long statusKb(pid_t pid, const std::string& field);

// Raises this process's soft open-file limit to its hard one, and returns it. Children inherit it:
// each player holds a socket in its client process and one in its server.
rlim_t raiseFileLimit();

// Runs `body` in a forked child, which ends with its result as exit status (destructors of the
// parent's statics never run there); the child's pid, -1 when fork failed.
pid_t forkClient(const std::function<int()>& body);

} // namespace bench
