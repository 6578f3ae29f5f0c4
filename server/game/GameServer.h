#pragma once
// GameServer: the game port — one Asio event loop on one thread, no thread per client. A connection is
// a small object with its socket, its frame splitter and its queue of frames to write; every complete
// frame goes to the lobby at once, and the frames sent to one socket during a turn of the loop leave in
// one gathered write. A frame is at most 65,535 bytes, so the splitter never holds more than one frame
// and one read. Every connection is a peer of the outbox, found by one look-up a frame: a socket's,
// or a bot's (BotHost attaches those; they have no socket, and their requests reach the lobby on the
// loop's timer).
//
// Limits (ConnectionLimits): the lobby closes what it refuses; a client whose unwritten frames pass
// queuedBytes (it stopped reading) is dropped, so it never holds up another; a closed connection whose
// last frames are not taken within closeGrace ends anyway; a new connection beyond the total, or
// beyond what its address may open (AddressLimits), is closed at once. Out of descriptors, accepting
// pauses for kAcceptRetry at a time.
//
// The database: a login's reads go to the store reader's thread and changes to the store writer's
// (GameStore, StoreReader, StoreWriter), whose completions are posted back onto this loop, so the loop
// never waits for a login's read nor for a commit. Over PostgreSQL the cluster listener's thread
// (ClusterListener) posts what other servers say of the session rows to the lobby, which hands a
// player over to the server where it logs in again. Stopping ends every match, waits for the writer to commit their records (their ends are
// sent), then closes the connections; the writer commits anything still queued before it goes. The
// database file found deleted or replaced stops the server the same way (nothing could be kept).
//
// Draining (drainOnSignal): the first SIGTERM starts no new match and lets the running ones end by
// themselves; once none runs, or the limit has passed, the server stops as above. A second SIGTERM
// stops it at once. load() says so from the moment it starts, for the heartbeat (Heartbeat.h).
//
// Threads: run() drives everything on the calling thread; stop() may be called from any thread. The
// lobby and every connection are touched by the loop's thread only; the store's threads and the
// cluster listener's touch only their own connections and queues, and post onto io_.

#include "server/bot/BotHost.h"
#include "server/cluster/ClusterListener.h"
#include "server/game/AddressLimits.h"
#include "server/game/Lobby.h"
#include "server/store/Heartbeat.h"

#include <asio.hpp>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace server {

// The game port and its event loop.
class GameServer final : public PeerOutbox {
public:
    static constexpr std::size_t kReadBytes = 1024;
    // The loop's housekeeping (gauges, bots, address limits, lingering sockets, the health check's
    // turn), and the longest the lobby's step waits: it runs as soon as its next deadline comes, so
    // what falls due is handled a little at a time rather than in one burst a period.
    static constexpr std::chrono::milliseconds kStepPeriod{100};
    static constexpr std::chrono::seconds kShutdownGrace{2};     // for the last frames to go out
    static constexpr std::chrono::milliseconds kAcceptRetry{100}; // while no file descriptor is free

    // Opens `database` (creating it and its tables when missing). Throws as openStore() does.
    GameServer(const StoreAddress& database, LobbyConfig config, BotConfig bots = {},
               ConnectionLimits limits = {});
    ~GameServer();

    // Binds `host`:`port` (0: chosen by the system); returns the bound port, or -1 with `error` set.
    int listen(const std::string& host, int port, std::error_code& error);
    // Runs the loop until stop(): matches in progress end, every connection closes.
    void run();
    void stop();
    // Stops on SIGTERM or SIGINT as well (the program; tests use stop()).
    void stopOnSignals();
    // SIGTERM drains for up to `limit` before stopping (call before run()).
    void drainOnSignal(std::chrono::seconds limit) { drainLimit_ = limit; }
    // `listener` runs on the loop when the server starts draining (the operator's console, or a
    // signal) or stopping, for the heartbeat to tell the database at once (call before run()).
    void onDraining(std::function<void()> listener) { drainingListener_ = std::move(listener); }
    // Players logged in at the last step, and whether the server drains or stops (any thread).
    ServerLoad load() const;
    // True when run() ended because the database file was lost.
    bool databaseLost() const { return databaseLost_; }

    // Runs `job` on the loop's thread (any thread may call): the only way another thread reaches the
    // lobby. A job posted after the loop ended never runs.
    void post(std::function<void()> job);
    // Whether the loop's step ran within `limit` of now (any thread).
    bool turnedWithin(std::chrono::milliseconds limit) const;
    // Loop thread only: the lobby, for the operator's jobs posted with post().
    Lobby& lobby() { return lobby_; }

    void send(ConnectionId connection, std::string frame) override;
    void close(ConnectionId connection) override;
    void attach(ConnectionId connection, std::shared_ptr<Peer> peer) override;
    void detach(ConnectionId connection) override;

private:
    struct Connection;
    void accept();
    void admit(asio::ip::tcp::socket socket);
    void acceptFailed(const asio::error_code& error);
    void read(const std::shared_ptr<Connection>& connection);
    void queue(const std::shared_ptr<Connection>& connection, std::string frame);
    void closeSocket(const std::shared_ptr<Connection>& connection);
    void flush(const std::shared_ptr<Connection>& connection);
    void dropSlowReader(const std::shared_ptr<Connection>& connection);
    void finish(const std::shared_ptr<Connection>& connection);
    void endLingering(Lobby::Clock::time_point now);
    void tick();
    void awaitSignal();
    void startDrain();
    bool drainDone(Lobby::Clock::time_point now);
    void publishDraining(bool draining);
    void stepLobby();
    void shutdown();
    void closeEveryone();

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_};
    asio::steady_timer stepTimer_{io_};
    asio::steady_timer lobbyTimer_{io_}; // the lobby's next deadline
    asio::steady_timer graceTimer_{io_};
    asio::steady_timer acceptTimer_{io_};
    asio::signal_set signals_{io_};
    GameStore store_; // after io_, which its writer posts onto until it is gone
    Lobby lobby_;
    BotHost bots_;
    std::unique_ptr<ClusterListener> cluster_; // PostgreSQL only; its news go to lobby_
    ConnectionLimits limits_;
    AddressLimits addresses_;
    std::unordered_map<ConnectionId, std::shared_ptr<Peer>> peers_; // sockets' connections and bots
    std::size_t sockets_ = 0;                                       // of peers_
    // Closed, their last frames unwritten, by deadline (the grace is the same for all: in order).
    std::deque<std::pair<Lobby::Clock::time_point, std::weak_ptr<Connection>>> lingering_;
    ConnectionId nextConnection_ = 1;
    bool stopping_ = false;
    std::atomic<Lobby::Clock::rep> lastTurn_{0}; // steady clock ticks of the last step; read by health checks
    bool acceptStalled_ = false; // accepts fail for want of descriptors; logged once
    bool databaseLost_ = false;
    std::optional<std::chrono::seconds> drainLimit_;          // nothing: a signal stops at once
    std::optional<Lobby::Clock::time_point> drainDeadline_;   // set once a signal started the drain
    std::function<void()> drainingListener_;
    std::atomic<int> playersNow_{0};
    std::atomic<bool> drainingNow_{false};
};

} // namespace server
