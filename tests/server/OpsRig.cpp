/*
 * Runs oremarsh-server and command-line tools as child processes and gives up waiting for their
 * output or exit after a time limit. The server's constructor reads one JSON line with the ports
 * from its standard output, so a test checks failure() before it uses them. Standard error goes to
 * a file that log() reads back, and the destructor ends the process through stop() unless the test
 * already has. runTool() pipes both input and output of a command, and chromiumDom() is a command
 * line built on top of it.
 */
#include "tests/server/OpsRig.h"

#include <cerrno>
#include <csignal>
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

namespace servertest {

namespace {
using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait forever", which a deadline already
// passed would otherwise turn into.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// The pointers lead into the caller's strings, so the vector must stay alive and unchanged until
// the spawn. The closing null pointer marks the end of the list for exec.
std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// Waits for `pid` to end within `limit` (a pidfd polled: no sleeping); its exit status, else -1.
int waitEnd(pid_t pid, std::chrono::milliseconds limit) {
    // A pidfd becomes readable when its process ends, so poll() can wait for that with a time
    // limit, which waitpid() does not offer. Without a pidfd the wait is skipped and the process
    // is checked at once.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd poller{pidfd, POLLIN, 0};
        ::poll(&poller, 1, static_cast<int>(limit.count()));
        ::close(pidfd);
    }
    int status = 0;
    // WNOHANG keeps the call from blocking when the limit ran out. For an ended process it also
    // collects the exit status, so that no zombie stays behind. A death by signal gives -1 too.
    if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> chromiumArguments(const std::filesystem::path& profile) {
    std::vector<std::string> arguments{"chromium", "--headless", "--disable-gpu", "--no-first-run",
                                       "--disable-background-networking", "--disable-component-update",
                                       "--disable-sync", "--user-data-dir=" + profile.string(),
                                       "--virtual-time-budget=4000"};
    if (::geteuid() == 0) arguments.emplace_back("--no-sandbox"); // Chromium refuses root otherwise
    return arguments;
}
} // namespace

OpsServerProcess::OpsServerProcess(const std::filesystem::path& folder, const std::vector<std::string>& options)
    : folder_(folder) {
    std::vector<std::string> arguments{OREMARSH_SERVER_PROGRAM, "--data", (folder / "data").string(),
                                       "--metrics-port", "0"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto argv = argvOf(arguments);
    int ends[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the program. The copy that dup2 puts on
    // standard output does not carry the flag and stays open there.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    const std::string logFile = (folder / "stderr.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        // posix_spawn may leave any value in the pid when it fails. With -1, stop() sends no
        // signal.
        pid_ = -1;
        ::close(ends[0]);
        failure_ = "cannot start the program";
        return;
    }
    std::string line;
    const auto deadline = Clock::now() + kWaitLimit;
    pollfd poller{ends[0], POLLIN, 0};
    char byte = 0;
    // Reads up to the first newline, the deadline or the end of the stream. A program that dies
    // early ends the stream at once, because the parent has already closed its own copy of the
    // write end.
    while (line.find('\n') == std::string::npos && ::poll(&poller, 1, millisecondsUntil(deadline)) > 0 &&
           ::read(ends[0], &byte, 1) == 1)
        line += byte;
    ::close(ends[0]);
    rapidjson::Document ports;
    ports.Parse(line.c_str());
    if (!ports.IsObject() || !ports.HasMember("metrics") || !ports["metrics"].IsInt()) {
        failure_ = "no ports line with the metrics port: " + line + log();
        return;
    }
    webPort_ = ports["web"].GetInt();
    gamePort_ = ports["game"].GetInt();
    metricsPort_ = ports["metrics"].GetInt();
}

OpsServerProcess::~OpsServerProcess() {
    stop();
}

int OpsServerProcess::stop() {
    // The first result is kept, so a second call, such as the destructor's, sends no signal to a
    // pid that the system may have given to another process.
    if (status_) return *status_;
    if (pid_ < 0) return *(status_ = -1);
    ::kill(pid_, SIGTERM);
    status_ = waitEnd(pid_, kWaitLimit);
    if (*status_ < 0) {
        ::kill(pid_, SIGKILL);
        // Collects the killed process; the stored status stays -1.
        waitEnd(pid_, kWaitLimit);
    }
    return *status_;
}

std::string OpsServerProcess::log() const {
    std::ifstream file(folder_ / "stderr.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Both requests carry the same body, e.g. {acc:bob,pass:pw,}bob}. The registration's answer is not
// looked at: if it failed, the login normally shows it by returning no signature, and the token is
// empty.
std::string registerAndLogIn(httplib::Client& web, const std::string& name, const std::string& password) {
    const std::string body = "{acc:" + name + ",pass:" + password + ",}" + name + "}";
    web.Post("/v1/id/reg/", body, "text/plain");
    const auto answer = web.Post("/v1/id/login/", body, "text/plain");
    rapidjson::Document json;
    json.Parse(answer ? answer->body.c_str() : "");
    return json.IsObject() && json.HasMember("signature") ? json["signature"].GetString() : "";
}

// Nothing is escaped, so name and token must hold no quotes or backslashes.
std::string gameLogin(const std::string& name, const std::string& token) {
    return R"({"o":"1","u":")" + name + R"(","s":")" + token + R"("})";
}

// The space after the series is part of the match: "a_b" finds "a_b 3" and gives 3, but passes
// over "a_b_count 7" and "a_b{c="d"} 1". Labels must therefore be written in the page's own order.
std::optional<double> sampleOf(const std::string& page, const std::string& series) {
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > series.size() && line.compare(0, series.size(), series) == 0 && line[series.size()] == ' ')
            return std::stod(line.substr(series.size() + 1));
    return std::nullopt;
}

ToolRun runTool(const std::vector<std::string>& command, const std::string& input) {
    std::vector<std::string> arguments = command;
    auto argv = argvOf(arguments);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return {};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Messages on standard error are dropped, so the output holds standard output alone.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ToolRun run;
    if (spawned == 0) {
        // Small inputs only (a metrics page): the pipe takes it whole before the tool reads.
        const ssize_t written = ::write(in[1], input.data(), input.size());
        (void)written;
    }
    ::close(in[1]);
    // One deadline covers both the reading and the exit, so a slow tool does not get the full
    // limit twice.
    const auto deadline = Clock::now() + kWaitLimit;
    pollfd poller{out[0], POLLIN, 0};
    char bytes[4096];
    // The output is drained before the wait for the exit, since a tool that had filled the pipe
    // would block in its write and never end.
    while (spawned == 0 && ::poll(&poller, 1, millisecondsUntil(deadline)) > 0) {
        const ssize_t count = ::read(out[0], bytes, sizeof bytes);
        if (count <= 0) break;
        run.output.append(bytes, static_cast<std::size_t>(count));
    }
    ::close(out[0]);
    if (spawned != 0) return run;
    run.status = waitEnd(pid, std::chrono::milliseconds(millisecondsUntil(deadline)));
    if (run.status < 0) {
        ::kill(pid, SIGKILL);
        waitEnd(pid, kWaitLimit);
    }
    return run;
}

ToolRun chromiumDom(const std::string& url, const std::filesystem::path& profile) {
    auto arguments = chromiumArguments(profile);
    arguments.insert(arguments.end(), {"--dump-dom", url});
    return runTool(arguments);
}

} // namespace servertest
