// oremarsh-server: the web API and the game server of Oremarsh, in one process or, by role, in several
// over one database.
#include "server/ServerOptions.h"
#include "server/game/GameServer.h"
#include "server/store/DataFolder.h"
#include "server/store/Heartbeat.h"
#include "server/ops/OpsServer.h"
#include "server/store/Store.h"
#include "server/web/HttpServer.h"
#include "server/web/WebApi.h"

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <fstream>
#include <memory>
#include <cstdio>
#include <iostream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kUsageError = 2;
constexpr int kFailure = 1; // it could not start, or stopped because nothing could be written any more
constexpr const char* kDatabaseFile = "oremarsh.db";

// The kernel sends SIGTERM when the parent ends, which stops the server as a SIGTERM always does. A
// parent that ended before this call has left the server to init: stop at once.
bool followParent() {
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return false;
    return ::getppid() != 1;
}

// Who may say that a purchase was paid: the store, by reports signed with the secret read here once,
// the sandbox, or nobody. Nothing, with the reason printed, when the secret cannot be read.
std::optional<server::Payments> paymentsOf(const server::ServerOptions& options) {
    if (options.sandboxStore) return server::Payments::sandbox();
    if (options.storeSecretFile.empty()) return server::Payments();
    std::string error;
    auto secret = server::readStoreSecret(options.storeSecretFile, error);
    if (!secret) {
        std::cerr << "oremarsh-server: --store-secret: " << error << "\n";
        return std::nullopt;
    }
    return server::Payments::signedWith(std::move(*secret));
}

// The console's password: the file's first line, or nothing with the reason printed. No file named: an
// empty password, which means no console.
std::optional<std::string> consolePasswordOf(const server::ServerOptions& options) {
    if (options.consolePasswordFile.empty()) return std::string();
    std::ifstream file(options.consolePasswordFile);
    std::string password;
    if (!file || !std::getline(file, password) || password.empty()) {
        std::cerr << "oremarsh-server: --console-password-file: cannot read a password from "
                  << options.consolePasswordFile.string() << "\n";
        return std::nullopt;
    }
    return password;
}

// The operator's port when asked for: its port, 0 when not asked, -1 (printed) when it cannot listen.
int startOps(const server::ServerOptions& options, std::unique_ptr<server::OpsServer>& ops) {
    if (!ops) return 0;
    std::string failure;
    const int port = ops->listen(options.metricsHost, options.metricsPort, failure);
    if (port < 0)
        std::cerr << "oremarsh-server: cannot listen on " << options.metricsHost << ":" << options.metricsPort
                  << ": " << failure << "\n";
    return port;
}

// Every game and web connection holds a file descriptor: the soft limit (often 1,024) goes up to the
// hard limit, the most this process may have. Where even that cannot be set, the soft one stays.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void reportListenFailure(const std::string& host, int port, const std::string& reason) {
    std::cerr << "oremarsh-server: cannot listen on " << host << ":" << port << ": " << reason << "\n";
}

server::LobbyConfig lobbyConfigOf(const server::ServerOptions& options) {
    server::LobbyConfig config;
    config.matchSeconds = options.matchSeconds;
    config.firstLevel = options.firstLevel;
    config.idleTimeout = std::chrono::seconds(options.idleSeconds);
    config.countdown = std::chrono::seconds(options.countdownSeconds);
    config.seatHold = std::chrono::seconds(options.seatHoldSeconds);
    return config;
}

server::BotConfig botConfigOf(const server::ServerOptions& options) {
    server::BotConfig bots;
    if (options.botWaitSeconds >= 0) bots.wait = std::chrono::seconds(options.botWaitSeconds);
    bots.level = options.hardBots ? server::BotLevel::Hard : server::BotLevel::Easy;
    return bots;
}

// The game server listening, or nothing with the reason printed.
std::unique_ptr<server::GameServer> startGame(const server::ServerOptions& options,
                                              const server::StoreAddress& database, int& port) {
    const server::ConnectionLimits limits{static_cast<std::size_t>(options.maxConnections),
                                          static_cast<std::size_t>(options.connectionsPerAddress),
                                          static_cast<std::size_t>(options.loginsPerMinute)};
    auto game = std::make_unique<server::GameServer>(database, lobbyConfigOf(options), botConfigOf(options), limits);
    std::error_code error;
    port = game->listen(options.host, options.gamePort, error);
    if (port < 0) {
        reportListenFailure(options.host, options.gamePort, server::listenFailureReason(error));
        return nullptr;
    }
    if (options.drainSeconds >= 0) game->drainOnSignal(std::chrono::seconds(options.drainSeconds));
    return game;
}

// Where players reach this process's game port.
server::GameAddress publicAddressOf(const server::ServerOptions& options, int gamePort) {
    return {options.publicHost.empty() ? options.host : options.publicHost,
            options.publicPort > 0 ? options.publicPort : gamePort};
}

// One process with both ports over its own SQLite file announces its own game port, as it always has;
// any other reads the servers table, where every game server of the cluster beats.
server::Discovery discoveryOf(const server::ServerOptions& options, const server::StoreAddress& database,
                              int gamePort) {
    const server::GameAddress own = publicAddressOf(options, gamePort);
    std::vector<std::string> features{"private-room"};
    if (options.seatHoldSeconds > 0) features.push_back("resume");
    std::optional<std::chrono::milliseconds> fromServers;
    if (database.isPostgres() || !options.servesGame()) fromServers = std::chrono::milliseconds(options.heartbeatStaleMs);
    return {own.host, own.port, options.broadcast, options.gift, features, fromServers};
}

// The heartbeat beats three times within the staleness, so one late beat is not taken for a death.
std::unique_ptr<server::Heartbeat> startHeartbeat(const server::ServerOptions& options,
                                                  const server::StoreAddress& database, server::GameServer& game,
                                                  int gamePort) {
    const server::GameAddress own = publicAddressOf(options, gamePort);
    const auto period = std::min<std::chrono::milliseconds>(std::chrono::seconds(1),
                                                           std::chrono::milliseconds(options.heartbeatStaleMs / 3));
    auto heartbeat = std::make_unique<server::Heartbeat>(
        database, server::Heartbeat::Identity{own.host, own.port, options.capacity}, [&game] { return game.load(); },
        period);
    game.onDraining([beat = heartbeat.get()] { beat->beatNow(); });
    return heartbeat;
}

// The ports line: the ports this process serves, {"web":P,"game":Q,"metrics":M}; what the game reads.
void printPorts(int webPort, int gamePort, int metricsPort) {
    std::string line;
    const auto member = [&line](const char* name, int port) {
        if (port > 0) line += std::string(line.empty() ? "{" : ",") + "\"" + name + "\":" + std::to_string(port);
    };
    member("web", webPort);
    member("game", gamePort);
    member("metrics", metricsPort);
    std::printf("%s}\n", line.c_str());
    std::fflush(stdout);
}

// Blocks SIGTERM and SIGINT in this thread and every thread it starts after, for waitForStop().
sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// A web-only process serves on its own threads until SIGTERM or SIGINT.
void waitForStop(const sigset_t& signals) {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
}

int serve(const server::ServerOptions& options) {
    auto payments = paymentsOf(options);
    if (!payments) return kFailure;
    auto consolePassword = consolePasswordOf(options);
    if (!consolePassword) return kFailure;
    // Held until the server ends: no second game server writes into the same folder meanwhile. A
    // PostgreSQL database is meant to be shared by several servers: no folder is taken then.
    std::optional<server::DataFolder> data;
    if (options.database.empty())
        data.emplace(options.dataDir.empty() ? server::defaultDataDir() : options.dataDir,
                     options.servesGame() ? server::FolderLock::GameServer : server::FolderLock::None);
    const server::StoreAddress database = data ? server::StoreAddress(data->path() / kDatabaseFile)
                                               : server::StoreAddress::postgres(options.database);
    const auto store = server::openStore(database); // the web API's and the operator's; the game server opens its own two
    // Before any thread starts, so that only waitForStop() takes the signals of a web-only process.
    std::optional<sigset_t> webOnlySignals;
    if (!options.servesGame()) webOnlySignals = stopSignals();

    int gamePort = 0;
    std::unique_ptr<server::GameServer> game;
    if (options.servesGame()) {
        game = startGame(options, database, gamePort);
        if (!game) return kFailure;
    }
    std::unique_ptr<server::WebApi> web;
    int webPort = 0;
    if (options.servesWeb()) {
        web = std::make_unique<server::WebApi>(*store, discoveryOf(options, database, gamePort),
                                               server::WebApiRules{std::move(*payments), options.accountLimits});
        std::string webFailure;
        webPort = web->start(options.host, options.webPort, webFailure);
        if (webPort < 0) {
            reportListenFailure(options.host, options.webPort, webFailure);
            return kFailure;
        }
    }
    std::unique_ptr<server::OpsServer> ops;
    if (game && options.metricsPort >= 0) ops = std::make_unique<server::OpsServer>(*game, *store, std::move(*consolePassword));
    const int metricsPort = startOps(options, ops);
    if (metricsPort < 0) return kFailure;
    std::unique_ptr<server::Heartbeat> heartbeat;
    if (game) heartbeat = startHeartbeat(options, database, *game, gamePort);
    // Whoever reads the ports line may send SIGTERM at once: it must stop the server, not kill it.
    if (game) game->stopOnSignals();
    printPorts(webPort, gamePort, metricsPort);
    if (game) {
        game->run(); // until SIGTERM (after its drain), or the database lost: matches end, connections close
    } else {
        waitForStop(*webOnlySignals);
    }
    heartbeat.reset(); // its row goes: not offered any more
    if (ops) ops->stop();
    if (web) web->stop();
    if (game && game->databaseLost()) {
        server::logLine(server::LogLevel::Error, "server.database_lost",
                        "stopped: the database file was deleted or replaced, nothing can be saved");
        return kFailure;
    }
    server::logLine(server::LogLevel::Info, "server.stopped", "stopped");
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = server::parseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "oremarsh-server: " << error << "\n" << server::serverUsage();
        return kUsageError;
    }
    if (options->help) {
        std::cout << server::serverUsage();
        return 0;
    }
    server::setLogLevel(options->logLevel);
    server::setLogFormat(options->logFormat);
    if (options->exitWithParent && !followParent()) return kFailure;
    raiseOpenFileLimit();
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        std::cerr << "oremarsh-server: " << failure.what() << "\n";
        return kFailure;
    }
}
