/*
 * Starts and stops a child program whose first line of output must be JSON holding its ports, and
 * reads process figures from /proc. Starting spawns the child with its standard output on a pipe,
 * then blocks until that line, the end of the pipe or a deadline. The object owns the child from
 * the moment it is spawned, so a failed start and destruction both end in the same stop.
 */
#include "bench/load/Processes.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

constexpr std::size_t kMaxPortsLine = 256;

// Clamped at zero because poll takes a negative timeout as no limit at all.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// Waits for the child's end within `limitMs` on a pidfd; true when it has ended and `status` is set.
bool waitForEnd(pid_t pid, int limitMs, int& status) {
    // A pidfd turns readable when its process ends, which gives the wait a time limit that waitpid
    // lacks.
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd poller{handle, POLLIN, 0};
        ::poll(&poller, 1, limitMs);
        ::close(handle);
    }
    // Success also reaps the child, so its pid must not be waited for or signalled afterwards.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace

std::unique_ptr<TargetProcess> TargetProcess::start(const std::vector<std::string>& command,
                                                    std::string& error) {
    int ends[2];
    // Close-on-exec keeps both original ends out of the child; the dup2 copy on its standard
    // output stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = "no pipe";
        return nullptr;
    }
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end must go before reading, or the pipe would never report its end if the
    // child died.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        error = std::strerror(spawned);
        return nullptr;
    }
    std::unique_ptr<TargetProcess> process(new TargetProcess(pid));
    const bool ready = process->readPorts(ends[0], error);
    // Whatever it prints later meets a closed pipe: neither program writes more than errors there.
    ::close(ends[0]);
    if (!ready) return nullptr; // the destructor stops it
    return process;
}

bool TargetProcess::readPorts(int output, std::string& error) {
    // One deadline covers all reads, so output arriving in small pieces cannot extend the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
    std::string line;
    while (line.find('\n') == std::string::npos) {
        pollfd poller{output, POLLIN, 0};
        const int ready = ::poll(&poller, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        char bytes[128];
        const ssize_t count = ready > 0 ? ::read(output, bytes, sizeof bytes) : 0;
        if (count <= 0 || line.size() > kMaxPortsLine) {
            error = ready == 0 ? "no ports line in time" : "it stopped at start";
            return false;
        }
        line.append(bytes, std::size_t(count));
    }
    rapidjson::Document ports;
    // A read may bring bytes past the newline; only the first line is parsed.
    ports.Parse(line.c_str(), line.find('\n'));
    if (!ports.IsObject() || !ports.HasMember("game") || !ports["game"].IsInt()) {
        error = "no game port in its first line: " + line;
        return false;
    }
    gamePort_ = ports["game"].GetInt();
    webPort_ = ports.HasMember("web") && ports["web"].IsInt() ? ports["web"].GetInt() : 0;
    return true;
}

int TargetProcess::stop() {
    // The pid may belong to another process once reaped, so a second call sends no signal.
    if (stopped_) return status_;
    stopped_ = true;
    ::kill(pid_, SIGTERM);
    int status = 0;
    if (!waitForEnd(pid_, kStopLimitMs, status)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        return status_ = -1;
    }
    // Exit code 3 gives 3; death by a signal gives -1.
    return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TargetProcess::~TargetProcess() {
    stop();
}

double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command's name may hold spaces: the fields are counted from its closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips ") ", so "7 (a b) S 1" leaves "S 1" and counting starts at field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number == 14 || number == 15) ticks += std::stol(field); // utime, stime
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

long statusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The colon demands the whole field name; atol then skips the blanks and stops before "kB".
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

rlim_t raiseFileLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

pid_t forkClient(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    // _exit leaves inherited stdio buffers unflushed, so the parent's pending output is not
    // written twice.
    if (pid == 0) ::_exit(body());
    return pid;
}

} // namespace bench
