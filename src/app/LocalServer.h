#pragma once
// LocalServer: the oremarsh-server the program starts beside itself when no --api is given, so that
// online play works on one machine out of the box. It runs on loopback with ports the system picks and
// its database in a folder of the player's data folder; the program reads the ports from the one line
// the server prints, uses its web API, and stops it (SIGTERM, then a bounded wait) when the game quits.
//
// Started with posix_spawn and an argument vector: no shell ever reads a path. It is told to end with
// its parent, so a game that crashes leaves no server behind. Main thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace oremarsh {

// One running oremarsh-server child process, listening on `host` (loopback unless the player asks for
// the network).
class LocalServer {
public:
    // Safety nets for a server that hangs, not measures: a sound one prints its ports once its
    // database is open and ends on its own within its two-second shutdown grace, but a busy machine
    // (or a sanitizer build) can stretch either by seconds, and a kill could cut a record's save short.
    static constexpr int kStartLimitMs = 30000; // for the ports line
    static constexpr int kStopLimitMs = 30000;  // after SIGTERM, before SIGKILL

    static constexpr const char* kLoopback = "127.0.0.1";

    // Starts `program` with its data in `dataDir` (and any further server options), listening on
    // `host`; null, with `error` saying why, when it cannot be started or does not report its ports in
    // time (it is then stopped).
    static std::unique_ptr<LocalServer> start(const std::filesystem::path& program,
                                              const std::filesystem::path& dataDir, std::string& error,
                                              const std::vector<std::string>& options = {},
                                              const std::string& host = kLoopback);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& host() const { return host_; }
    int webPort() const { return webPort_; }
    int gamePort() const { return gamePort_; }
    // The web API's base address.
    std::string apiUrl() const;
    // SIGTERM, a wait of up to kStopLimitMs, SIGKILL after that. The exit status (-1 when it had to
    // be killed or was gone already). Later calls return the same.
    int stop();

private:
    LocalServer(pid_t pid, std::string host) : pid_(pid), host_(std::move(host)) {}
    bool readPorts(int output, std::string& error);

    pid_t pid_;
    std::string host_;
    int webPort_ = 0;
    int gamePort_ = 0;
    std::optional<int> status_;
};

// The oremarsh-server built beside the running program.
std::filesystem::path serverProgramBeside();

// This machine's address on its network (the first IPv4 address of an interface that is up and not
// loopback), for a server other machines reach; empty when it has none.
std::string networkAddress();

} // namespace oremarsh
