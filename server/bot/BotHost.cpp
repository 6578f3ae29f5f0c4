#include "server/bot/BotHost.h"

#include "server/Log.h"
#include "server/ops/Metrics.h"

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

// A bot's end of its connection: the lobby's frames reach the bot from a handler of their own.
class BotHost::BotPeer final : public Peer {
public:
    BotPeer(BotHost& host, ConnectionId connection) : host_(host), connection_(connection) {}
    void send(std::string frame) override {
        host_.post_([&host = host_, connection = connection_, frame = std::move(frame)] {
            host.deliver(connection, frame, Clock::now());
        });
    }
    void close() override { host_.closed(connection_); }

private:
    BotHost& host_;
    ConnectionId connection_;
};

BotHost::BotHost(Lobby& lobby, GameStore& store, PeerOutbox& outbox, Post post, BotConfig config)
    : lobby_(lobby), store_(store), outbox_(outbox), post_(std::move(post)), config_(config) {}

void BotHost::deliver(ConnectionId connection, std::string_view frame, Clock::time_point now) {
    const auto found = bots_.find(connection);
    if (found == bots_.end() || !found->second) return;
    found->second->onFrame(frame, now);
    sendDue(connection, found->second, now);
    settle(found);
}

void BotHost::sendDue(ConnectionId connection, std::unique_ptr<BotPlayer>& bot, Clock::time_point now) {
    for (const std::string& body : bot->takeDue(now)) {
        lobby_.onFrame(connection, body, now);
        if (!bot) return; // the lobby closed it
    }
}

void BotHost::closed(ConnectionId connection) {
    const auto found = bots_.find(connection);
    if (found == bots_.end()) return;
    found->second.reset();
    due_.schedule(connection, Clock::time_point{});
}

void BotHost::settle(Bots::iterator bot) {
    const ConnectionId connection = bot->first;
    const auto next = bot->second ? bot->second->nextDue() : std::nullopt;
    if (next) return due_.schedule(connection, *next);
    if (bot->second && !bot->second->gone()) return due_.cancel(connection); // waits for a frame
    due_.cancel(connection);
    outbox_.detach(connection);
    bots_.erase(bot);
}

void BotHost::step(Clock::time_point now) {
    for (ConnectionId connection : due_.takeDue(now)) {
        const auto found = bots_.find(connection);
        if (found == bots_.end()) continue;
        if (found->second) sendDue(connection, found->second, now);
        settle(found);
    }
    if (!config_.wait || joining_ > 0) return;
    const std::size_t waiting = lobby_.lonePlayersSince(now - *config_.wait, kMaxBots - bots_.size());
    for (std::size_t i = 0; i < waiting; ++i) join();
}

// A new bot (its name taken at once) whose account and token go to the store first.
void BotHost::join() {
    const std::string name = freeName();
    const ConnectionId connection = nextConnection_++;
    bots_.emplace(connection, std::make_unique<BotPlayer>(name, config_.level, kSeedBase + joined_++, config_.pace));
    ++joining_;
    const std::string token = randomToken();
    store_.addSession({name, std::string(kNoPassword)}, {token, name, Store::Clock::now() + kTokenLifetime},
                      [this, connection, token](bool committed) { joined(connection, token, committed); });
}

// Logs the bot in as a client would; the lobby seats it with the longest-waiting player. A player who
// found a competitor while the store was writing needs no bot.
void BotHost::joined(ConnectionId connection, const std::string& token, bool committed) {
    --joining_;
    const auto found = bots_.find(connection);
    if (found == bots_.end() || !found->second) return;
    const auto now = Clock::now();
    if (!committed || lobby_.lonePlayersSince(now, 1) == 0) return closed(connection);
    const std::string name = found->second->name();
    logLine(LogLevel::Info, "game.bot_joins", "game: bot " + name + " joins", {{"name", name}});
    metrics().botsSeated.Increment();
    outbox_.attach(connection, std::make_shared<BotPeer>(*this, connection));
    lobby_.onConnected(connection, now, PeerKind::Bot);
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
