/*
 * Runs the game server as a child process and learns its ports through a pipe. LocalServer::start
 * spawns the program with the pipe as its stdout, then readPorts waits for one JSON line and
 * stores both ports, which apiUrl builds on. From the spawn on, the LocalServer object owns the
 * process, so a failed start and a normal end both go through stop in the destructor. Two free
 * functions find the server program and this machine's network address.
 */
#include "app/LocalServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace oremarsh {

namespace {
constexpr std::size_t kMaxPortsLine = 256; // bytes; the line is {"web":P,"game":Q}

// A pipe whose ends close on exec; the child gets the write end as its stdout only.
bool openPipe(int ends[2]) {
    return ::pipe2(ends, O_CLOEXEC) == 0;
}

// Clamped at zero because poll takes a negative timeout as no limit: 40 ms past the deadline gives
// 0, which makes poll look once and return, not wait for good.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// The child's exit status once it has ended, waiting at most `limitMs` (-1: as long as it takes);
// nothing when it still runs. The process descriptor becomes readable when the child ends.
std::optional<int> waitForExit(pid_t pid, int limitMs) {
    // Called by number through syscall, so no library wrapper is needed; the poll below waits on
    // this descriptor without reaping the child.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        pollfd poller{descriptor, POLLIN, 0};
        while (::poll(&poller, 1, limitMs) < 0 && errno == EINTR) {
        }
        ::close(descriptor);
    }
    int status = 0;
    // A negative limit blocks until the child ends. Otherwise WNOHANG only collects a child that
    // has already ended, and returns 0 for one still running, which falls through to nullopt.
    const pid_t done = ::waitpid(pid, &status, limitMs < 0 ? 0 : WNOHANG);
    // Only a normal exit has a status: a server that exits with 2 gives 2, one ended by a signal
    // gives -1.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1; // not our child any more
    return std::nullopt;
}
} // namespace

std::filesystem::path serverProgramBeside() {
    // With the error code overload a failed read does not throw; the server is then looked for in
    // the working directory. A game at /opt/game/oremarsh gives /opt/game/oremarsh-server.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : self.parent_path()) / "oremarsh-server";
}

std::unique_ptr<LocalServer> LocalServer::start(const std::filesystem::path& program,
                                                const std::filesystem::path& dataDir, std::string& error,
                                                const std::vector<std::string>& options,
                                                const std::string& host) {
    int ends[2];
    if (!openPipe(ends)) {
        error = "cannot start the local server: no pipe";
        return nullptr;
    }
    std::vector<std::string> arguments{program.string(), "--exit-with-parent", "--log-level", "error"};
    // Port 0 lets the system pick free ports, so several servers can run at once; the real numbers
    // come back on the ports line.
    arguments.insert(arguments.end(), {"--host", host, "--web-port", "0", "--game-port", "0"});
    arguments.insert(arguments.end(), {"--data", dataDir.string()});
    arguments.insert(arguments.end(), options.begin(), options.end());
    // These pointers lead into the strings of arguments, which must not be changed or destroyed
    // before the spawn call. The closing null ends the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on stdout stays open across exec, while both original pipe ends close there.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    // posix_spawn returns the error number itself, so strerror gets that value and not errno.
    if (spawned != 0) {
        ::close(ends[0]);
        error = "cannot start the local server '" + program.string() + "': " + std::strerror(spawned);
        return nullptr;
    }
    std::unique_ptr<LocalServer> server(new LocalServer(pid, host));
    const bool ready = server->readPorts(ends[0], error);
    ::close(ends[0]);
    if (!ready) return nullptr; // the destructor stops it
    return server;
}

// Reads the one line the server prints once it listens, within kStartLimitMs.
bool LocalServer::readPorts(int output, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
    std::string line;
    while (line.find('\n') == std::string::npos) {
        // The line may arrive in pieces, so each pass waits only for what is left of the one
        // deadline.
        pollfd poller{output, POLLIN, 0};
        const int ready = ::poll(&poller, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        char bytes[128];
        const ssize_t count = ready > 0 ? ::read(output, bytes, sizeof bytes) : 0;
        // A read of 0 means the pipe has no writer left: start closed the parent's write end, so a
        // child that dies ends the wait at once. The size is tested before appending, so line can
        // reach at most 256 + 128 = 384 bytes.
        if (count <= 0 || line.size() > kMaxPortsLine) {
            error = ready == 0 ? "the local server did not report its ports in time"
                               : "the local server stopped at start";
            return false;
        }
        line.append(bytes, static_cast<std::size_t>(count));
    }
    rapidjson::Document ports;
    // Only the bytes before the first newline are parsed; anything read after it is ignored.
    ports.Parse(line.c_str(), line.find('\n'));
    if (!ports.IsObject() || !ports.HasMember("web") || !ports["web"].IsInt() || !ports.HasMember("game") ||
        !ports["game"].IsInt()) {
        error = "the local server reported no ports";
        return false;
    }
    webPort_ = ports["web"].GetInt();
    gamePort_ = ports["game"].GetInt();
    return true;
}

std::string LocalServer::apiUrl() const {
    return "http://" + host_ + ":" + std::to_string(webPort_);
}

std::string networkAddress() {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return "";
    std::string address;
    for (const ifaddrs* entry = interfaces; entry && address.empty(); entry = entry->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (::inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text)) address = text;
    }
    ::freeifaddrs(interfaces);
    return address;
}

int LocalServer::stop() {
    // Once the child is reaped its process id can be given to another process, so the kept status
    // also prevents a second signal to that number.
    if (status_) return *status_;
    ::kill(pid_, SIGTERM);
    status_ = waitForExit(pid_, kStopLimitMs);
    if (!status_) {
        ::kill(pid_, SIGKILL);
        // SIGKILL cannot be caught or ignored, so this wait has no limit; it also reaps the child
        // so that no zombie stays.
        waitForExit(pid_, -1);
        status_ = -1;
    }
    return *status_;
}

LocalServer::~LocalServer() {
    stop();
}

} // namespace oremarsh
