#pragma once
// BotHost: seats computer competitors in the lobby. A player who has sat alone in an open room for the
// wait is joined by a bot: a peer of the outbox without a socket that logs in with a session token like
// any client, so the lobby treats it as a player and its competitor sees ordinary events. The bot's
// peer hands it every frame the lobby sends it and, on the loop's timer, the host gives the lobby the
// requests the bot has due (each bot waits in a deadline queue at its next move). A bot whose competitor leaves logs out. Its account and token are queued to the store like
// any change; the bot logs in once they are committed, and only if someone still waits alone.
//
// Bots play under accounts of their own whose names hold a space, which no registration accepts, and
// whose password hash matches no password; their wins and losses are kept like anyone's.
//
// Game loop thread only. The lobby's frames are delivered from a handler of their own (the peer posts
// them), never from inside the lobby's call. A bot whose competitor left therefore logs out
// a turn of the loop later; meanwhile the lobby seats nobody beside it (it connects as WhenAlone::Leaves).

#include "server/bot/BotPlayer.h"
#include "server/game/DeadlineQueue.h"
#include "server/game/Lobby.h"
#include "server/game/Outbox.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace server {

// Whether bots join, how soon and how well they play.
struct BotConfig {
    std::optional<std::chrono::milliseconds> wait; // nothing: no bots
    BotLevel level = BotLevel::Easy;
    double pace = 1.0; // times the bots take are multiplied by it (tests play faster)
};

// The computer competitors of one game server.
class BotHost {
public:
    using Clock = Lobby::Clock;
    // Runs a job on the loop's thread from a handler of its own.
    using Post = std::function<void(std::function<void()>)>;
    static constexpr std::size_t kMaxBots = 256;
    static constexpr ConnectionId kFirstBotConnection = ConnectionId(1) << 62; // far above any socket's
    static constexpr std::chrono::minutes kTokenLifetime{1};                  // used at once

    BotHost(Lobby& lobby, GameStore& store, PeerOutbox& outbox, Post post, BotConfig config);

    // Sends the requests the bots have due, then seats a bot with each player who waited long enough.
    void step(Clock::time_point now);

    std::size_t botCount() const { return bots_.size(); }

private:
    class BotPeer;
    using Bots = std::unordered_map<ConnectionId, std::unique_ptr<BotPlayer>>;
    // A frame the lobby sent to a bot; the requests the bot has due go to the lobby at once.
    void deliver(ConnectionId connection, std::string_view frame, Clock::time_point now);
    // The lobby closed a bot's connection: the bot is gone at the next step.
    void closed(ConnectionId connection);
    void join();
    void joined(ConnectionId connection, const std::string& token, bool committed);
    void sendDue(ConnectionId connection, std::unique_ptr<BotPlayer>& bot, Clock::time_point now);
    // Waits for the bot's next move, or lets it go when it is closed or has nothing more to do.
    void settle(Bots::iterator bot);
    std::string freeName() const;

    Lobby& lobby_;
    GameStore& store_;
    PeerOutbox& outbox_;
    Post post_;
    BotConfig config_;
    Bots bots_; // a closed one stays, null, until the next step
    DeadlineQueue<ConnectionId> due_; // each bot's next move; a closed bot's end
    ConnectionId nextConnection_ = kFirstBotConnection;
    std::uint32_t joined_ = 0; // bots seated so far; seeds each one's choices
    std::size_t joining_ = 0;  // bots whose account and token are not yet committed
};

} // namespace server
