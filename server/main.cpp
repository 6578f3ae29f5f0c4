// oremarsh-server: the web API and the game server of Oremarsh on one machine.
#include "server/ServerOptions.h"
#include "server/game/GameServer.h"
#include "server/store/Store.h"
#include "server/web/WebApi.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kUsageError = 2;
constexpr int kStartError = 1;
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

// Every game and web connection holds a file descriptor: the soft limit (often 1,024) goes up to the
// hard limit, the most this process may have. Where even that cannot be set, the soft one stays.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

int serve(const server::ServerOptions& options) {
    auto payments = paymentsOf(options);
    if (!payments) return kStartError;
    std::error_code error;
    const auto dataDir = options.dataDir.empty() ? server::defaultDataDir() : options.dataDir;
    std::filesystem::create_directories(dataDir, error);
    std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all, error);
    const auto database = dataDir / kDatabaseFile;
    server::Store store(database); // the web API's connection; the game server opens its own two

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
    const int gamePort = game.listen(options.host, options.gamePort);
    if (gamePort < 0) {
        std::cerr << "oremarsh-server: cannot listen on " << options.host << ":" << options.gamePort << "\n";
        return kStartError;
    }
    std::vector<std::string> features;
    if (options.seatHoldSeconds > 0) features.push_back("resume");
    server::WebApi web(store, {options.host, gamePort, options.broadcast, options.gift, features},
                       {std::move(*payments), options.accountLimits});
    std::string webFailure;
    const int webPort = web.start(options.host, options.webPort, webFailure);
    if (webPort < 0) {
        std::cerr << "oremarsh-server: cannot listen on " << options.host << ":" << options.webPort << ": "
                  << webFailure << "\n";
        return kStartError;
    }
    // Whoever reads the ports line may send SIGTERM at once: it must stop the server, not kill it.
    game.stopOnSignals();
    std::printf("{\"web\":%d,\"game\":%d}\n", webPort, gamePort);
    std::fflush(stdout);
    game.run(); // until SIGTERM: matches end, connections close
    web.stop();
    server::logLine(server::LogLevel::Info, "stopped");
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
    if (options->exitWithParent && !followParent()) return kStartError;
    raiseOpenFileLimit();
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        std::cerr << "oremarsh-server: " << failure.what() << "\n";
        return kStartError;
    }
}
