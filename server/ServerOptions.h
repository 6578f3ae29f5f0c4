#pragma once
// The oremarsh-server command line. A mistake stops the program before anything starts, with a
// message that names the option.

#include "server/Log.h"
#include "server/web/AttemptLimits.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace server {

// What one process serves: both ports (the default, and the game's own server), or one of them.
enum class ServerRole { Both, Web, Game };

// What the command line asked for, defaults filled in.
struct ServerOptions {
    ServerRole role = ServerRole::Both;
    std::string host = "127.0.0.1"; // both ports listen here, and discovery announces it
    int webPort = 0;                // 0: chosen by the system
    int gamePort = 0;
    std::filesystem::path dataDir; // empty: the user's data directory
    std::string database;          // a PostgreSQL connection string; empty: SQLite in dataDir
    int matchSeconds = 0;          // 0: each level's own time
    int firstLevel = 0;
    int idleSeconds = 300;
    int countdownSeconds = 3;     // from both ready to the match
    int seatHoldSeconds = 30;     // a dropped player's seat waits for a resume; 0: never
    int botWaitSeconds = 10;      // a player alone this long gets a bot; -1: no bots
    bool hardBots = false;
    int maxConnections = 512;     // game connections at once
    int connectionsPerAddress = 16; // of them from one client address
    int loginsPerMinute = 60;       // new game connections from one client address
    LogLevel logLevel = LogLevel::Info;
    LogFormat logFormat = LogFormat::Text;
    int metricsPort = -1;                 // -1: no operator's port; 0: chosen by the system
    std::string metricsHost = "127.0.0.1"; // the operator's port listens here
    std::filesystem::path consolePasswordFile; // empty: no console
    std::string broadcast;
    std::string gift; // address of the gift page discovery announces; empty: none
    bool exitWithParent = false; // stop when the process that started it ends, however it ends
    std::filesystem::path storeSecretFile; // the store's reports of paid purchases are signed with it
    bool sandboxStore = false;             // every purchase counts as paid (the game's own server)
    AccountLimits accountLimits;
    std::string publicHost;     // where players reach the game port; empty: host
    int publicPort = 0;         // 0: the game port bound
    int capacity = 5000;        // players before discovery offers another game server
    int drainSeconds = -1;      // SIGTERM lets matches end this long; -1: it stops at once
    int heartbeatStaleMs = 3000; // a game server whose beat is older is never offered
    bool help = false;

    bool servesWeb() const { return role != ServerRole::Game; }
    bool servesGame() const { return role != ServerRole::Web; }
};

// The options, or nothing with `error` set. `--help` sets help and stops reading.
std::optional<ServerOptions> parseServerOptions(const std::vector<std::string>& arguments, std::string& error);
std::string serverUsage();
// $XDG_DATA_HOME/oremarsh-server, else ~/.local/share/oremarsh-server, else ./oremarsh-server-data.
std::filesystem::path defaultDataDir();

} // namespace server
