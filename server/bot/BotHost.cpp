#include "server/bot/BotHost.h"

#include "server/Log.h"

#include <array>
#include <string_view>

namespace server {

namespace {
// At most 10 bytes, with a space, so that no player can register one.
constexpr std::array<std::string_view, 8> kBotNames{"Ada Flint", "Bo Cinder", "Cal Quarry", "Dot Pyrite",
                                                    "Eli Marsh", "Fay Nugget", "Gus Ore",    "Hal Seam"};
constexpr std::string_view kSpareName = "Miner ";   // then a number, once the names above are in use
constexpr std::string_view kNoPassword = "!bot";    // not a hash: no password ever verifies against it
constexpr std::uint32_t kSeedBase = 0x0BE5EED;
} // namespace

BotHost::BotHost(Lobby& lobby, Store& store, BotConfig config) : lobby_(lobby), store_(store), config_(config) {}

void BotHost::deliver(ConnectionId connection, std::string_view frame, Clock::time_point now) {
    const auto found = bots_.find(connection);
    if (found == bots_.end() || !found->second) return;
    found->second->onFrame(frame, now);
    sendDue(connection, found->second, now);
}

void BotHost::sendDue(ConnectionId connection, std::unique_ptr<BotPlayer>& bot, Clock::time_point now) {
    for (const std::string& body : bot->takeDue(now)) {
        lobby_.onFrame(connection, body, now);
        if (!bot) return; // the lobby closed it
    }
}

void BotHost::closed(ConnectionId connection) {
    const auto found = bots_.find(connection);
    if (found != bots_.end()) found->second.reset();
}

void BotHost::step(Clock::time_point now) {
    for (auto& [connection, bot] : bots_)
        if (bot) sendDue(connection, bot, now);
    std::erase_if(bots_, [](const auto& entry) { return !entry.second || (entry.second->gone() && !entry.second->nextDue()); });
    if (!config_.wait) return;
    while (bots_.size() < kMaxBots) {
        const auto since = lobby_.longestLoneWait();
        if (!since || now - *since < *config_.wait) return;
        join(now);
    }
}

// Logs a new bot in as a client would; the lobby seats it with the longest-waiting player.
void BotHost::join(Clock::time_point now) {
    const std::string name = freeName();
    store_.createAccount(name, std::string(kNoPassword)); // false when it exists from an earlier run
    const std::string token = store_.issueToken(name, Store::Clock::now() + kTokenLifetime);
    const ConnectionId connection = nextConnection_++;
    bots_.emplace(connection, std::make_unique<BotPlayer>(name, config_.level, kSeedBase + joined_++, config_.pace));
    logLine(LogLevel::Info, "game: bot " + name + " joins");
    lobby_.onConnected(connection, now, WhenAlone::Leaves);
    lobby_.onFrame(connection, loginBody(name, token), now);
}

std::string BotHost::freeName() const {
    auto inUse = [this](std::string_view name) {
        for (const auto& [connection, bot] : bots_)
            if (bot && bot->name() == name) return true;
        return false;
    };
    for (std::string_view name : kBotNames)
        if (!inUse(name)) return std::string(name);
    for (std::size_t number = 1;; ++number) {
        std::string name = std::string(kSpareName) + std::to_string(number);
        if (!inUse(name)) return name; // kMaxBots keeps the number within 4 digits
    }
}

} // namespace server
