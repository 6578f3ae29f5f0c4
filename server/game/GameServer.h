#pragma once
// GameServer: the game port — one Asio event loop on one thread, no thread per client. A connection is
// a small object with its socket, its frame splitter and its queue of frames to write; every complete
// frame goes to the lobby at once. Limits: the lobby closes what it refuses; a client whose unwritten
// frames pass kMaxQueuedBytes (it stopped reading) is dropped, so it never holds up another; beyond
// the most connections allowed new connections are closed at once. Bots have no socket: their frames
// go to the bot host, and the host's requests reach the lobby on the loop's timer. A frame is at most 65,535 bytes, so the splitter
// never holds more than one frame and one read.
//
// The database: reads on the loop's own read-only connection; changes go to the store writer's thread
// (GameStore, StoreWriter), whose completions are posted back onto this loop, so the loop never waits
// for a commit. Stopping ends every match, waits for the writer to commit their records (their ends are
// sent), then closes the connections; the writer commits anything still queued before it goes. The
// database file found deleted or replaced stops the server the same way (nothing could be kept).
//
// Threads: run() drives everything on the calling thread; stop() may be called from any thread. The
// lobby and every connection are touched by the loop's thread only; the store writer's thread touches
// only its own connection and its queue, and posts onto io_.

#include "server/bot/BotHost.h"
#include "server/game/Lobby.h"

#include <asio.hpp>
#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace server {

// The game port and its event loop.
class GameServer final : public Outbox {
public:
    static constexpr std::size_t kDefaultMaxConnections = 512;
    static constexpr std::size_t kMaxQueuedBytes = 1 << 20;
    static constexpr std::size_t kReadBytes = 1024;
    static constexpr std::chrono::milliseconds kStepPeriod{100}; // rooms, matches and time-outs
    static constexpr std::chrono::seconds kShutdownGrace{2};     // for the last frames to go out

    // Opens `database` (creating it and its tables when missing). Throws as Store does.
    GameServer(const std::filesystem::path& database, LobbyConfig config, BotConfig bots = {},
               std::size_t maxConnections = kDefaultMaxConnections);
    ~GameServer();

    // Binds `host`:`port` (0: chosen by the system); returns the bound port, or -1 with `error` set.
    int listen(const std::string& host, int port, std::error_code& error);
    // Runs the loop until stop(): matches in progress end, every connection closes.
    void run();
    void stop();
    // Stops on SIGTERM or SIGINT as well (the program; tests use stop()).
    void stopOnSignals();
    // True when run() ended because the database file was lost.
    bool databaseLost() const { return databaseLost_; }

    void send(ConnectionId connection, std::string frame) override;
    void close(ConnectionId connection) override;

private:
    struct Connection;
    void accept();
    void read(const std::shared_ptr<Connection>& connection);
    void write(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection);
    void tick();
    void shutdown();
    void closeEveryone();

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    asio::steady_timer stepTimer_{io_};
    asio::steady_timer graceTimer_{io_};
    asio::signal_set signals_{io_};
    GameStore store_; // after io_, which its writer posts onto until it is gone
    Lobby lobby_;
    BotHost bots_;
    std::size_t maxConnections_;
    std::map<ConnectionId, std::shared_ptr<Connection>> connections_;
    ConnectionId nextConnection_ = 1;
    bool stopping_ = false;
    bool databaseLost_ = false;
};

} // namespace server
