// oremarsh-server: the web API and the game server of Oremarsh on one machine.
#include "server/ServerOptions.h"
#include "server/game/GameServer.h"
#include "server/store/DataFolder.h"
#include "server/ops/OpsServer.h"
#include "server/store/Store.h"
#include "server/web/HttpServer.h"
#include "server/web/WebApi.h"

#include <csignal>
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

int serve(const server::ServerOptions& options) {
    auto payments = paymentsOf(options);
    if (!payments) return kFailure;
    auto consolePassword = consolePasswordOf(options);
    if (!consolePassword) return kFailure;
    // Held until the server ends: no second server writes into the same folder meanwhile. A
    // PostgreSQL database is meant to be shared by several servers: no folder is taken then.
    std::optional<server::DataFolder> data;
    if (options.database.empty()) data.emplace(options.dataDir.empty() ? server::defaultDataDir() : options.dataDir);
    const server::StoreAddress database = data ? server::StoreAddress(data->path() / kDatabaseFile)
                                               : server::StoreAddress::postgres(options.database);
    const auto store = server::openStore(database); // the web API's connection; the game server opens its own two

    server::LobbyConfig config;
    config.matchSeconds = options.matchSeconds;
    config.firstLevel = options.firstLevel;
    config.idleTimeout = std::chrono::seconds(options.idleSeconds);
    config.countdown = std::chrono::seconds(options.countdownSeconds);
    config.seatHold = std::chrono::seconds(options.seatHoldSeconds);
    server::BotConfig bots;
    if (options.botWaitSeconds >= 0) bots.wait = std::chrono::seconds(options.botWaitSeconds);
    bots.level = options.hardBots ? server::BotLevel::Hard : server::BotLevel::Easy;
    const server::ConnectionLimits limits{static_cast<std::size_t>(options.maxConnections),
                                          static_cast<std::size_t>(options.connectionsPerAddress),
                                          static_cast<std::size_t>(options.loginsPerMinute)};
    server::GameServer game(database, config, bots, limits);
    std::error_code error;
    const int gamePort = game.listen(options.host, options.gamePort, error);
    if (gamePort < 0) {
        reportListenFailure(options.host, options.gamePort, server::listenFailureReason(error));
        return kFailure;
    }
    std::vector<std::string> features{"private-room"};
    if (options.seatHoldSeconds > 0) features.push_back("resume");
    server::WebApi web(*store, {options.host, gamePort, options.broadcast, options.gift, features},
                       {std::move(*payments), options.accountLimits});
    std::string webFailure;
    const int webPort = web.start(options.host, options.webPort, webFailure);
    if (webPort < 0) {
        reportListenFailure(options.host, options.webPort, webFailure);
        return kFailure;
    }
    std::unique_ptr<server::OpsServer> ops;
    if (options.metricsPort >= 0) ops = std::make_unique<server::OpsServer>(game, *store, std::move(*consolePassword));
    const int metricsPort = startOps(options, ops);
    if (metricsPort < 0) return kFailure;
    // Whoever reads the ports line may send SIGTERM at once: it must stop the server, not kill it.
    game.stopOnSignals();
    if (ops) {
        std::printf("{\"web\":%d,\"game\":%d,\"metrics\":%d}\n", webPort, gamePort, metricsPort);
    } else {
        std::printf("{\"web\":%d,\"game\":%d}\n", webPort, gamePort); // what the game reads
    }
    std::fflush(stdout);
    game.run(); // until SIGTERM, or the database lost: matches end, connections close
    if (ops) ops->stop();
    web.stop();
    if (game.databaseLost()) {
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
