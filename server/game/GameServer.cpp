#include "server/game/GameServer.h"

#include "common/net/RecvStream.h"
#include "server/Log.h"
#include "server/ops/Metrics.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace server {

struct GameServer::Connection final : Peer, std::enable_shared_from_this<Connection> {
    Connection(GameServer& owner, asio::ip::tcp::socket openSocket, ConnectionId connectionId, asio::ip::address peer)
        : server(owner), socket(std::move(openSocket)), id(connectionId), address(peer) {}

    void send(std::string frame) override { server.queue(shared_from_this(), std::move(frame)); }
    void close() override { server.closeSocket(shared_from_this()); }

    GameServer& server;
    asio::ip::tcp::socket socket;
    ConnectionId id;
    asio::ip::address address;
    RecvStream stream;
    std::array<char, kReadBytes> readBuffer{};
    std::vector<std::string> queued;  // frames for the next write
    std::vector<std::string> writing; // the write in flight reads these: never touched until it completes
    std::size_t queuedBytes = 0;      // of both lists
    std::size_t writingBytes = 0;
    bool flushing = false; // a flush is posted or a write is in flight
    bool closing = false;  // no more frames taken; the socket closes once the queue is written
};

namespace {
// On SQLite one server holds every session row; over PostgreSQL each process is a server of its own.
std::string serverId(const StoreAddress& database) {
    return database.isPostgres() ? randomToken().substr(0, 24) : "local";
}
} // namespace

GameServer::GameServer(const StoreAddress& database, LobbyConfig config, BotConfig bots,
                       ConnectionLimits limits)
    : store_(
          database, serverId(database), [this](std::function<void()> completion) { post(std::move(completion)); },
          [this] {
              databaseLost_ = true;
              shutdown();
          }),
      lobby_(store_, *this, config),
      bots_(lobby_, store_, *this, [this](std::function<void()> job) { asio::post(io_, std::move(job)); }, bots),
      limits_(limits), addresses_(limits) {
    if (database.isPostgres())
        cluster_ = std::make_unique<ClusterListener>(
            database.connection, store_.server(), [this](std::function<void()> job) { post(std::move(job)); },
            [this](const std::string& nameKey) { lobby_.onSessionNews(nameKey, Lobby::Clock::now()); });
}

GameServer::~GameServer() = default;

int GameServer::listen(const std::string& host, int port, std::error_code& error) {
    const auto address = asio::ip::make_address(host, error);
    if (error) return -1;
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    acceptor_.open(endpoint.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        acceptor_.close();
        return -1;
    }
    return acceptor_.local_endpoint().port();
}

void GameServer::run() {
    accept();
    stepLobby();
    tick();
    io_.run();
}

void GameServer::stop() {
    asio::post(io_, [this] { shutdown(); });
}

void GameServer::stopOnSignals() {
    signals_.add(SIGTERM);
    signals_.add(SIGINT);
    awaitSignal();
}

void GameServer::awaitSignal() {
    signals_.async_wait([this](const asio::error_code& error, int) {
        if (error) return;
        if (!drainLimit_ || drainDeadline_) return shutdown();
        startDrain();
        awaitSignal();
    });
}

void GameServer::startDrain() {
    logLine(LogLevel::Info, "game.draining",
            "game: draining: no new match; running ones may end by themselves for " +
                std::to_string(drainLimit_->count()) + " s",
            {{"seconds", drainLimit_->count()}});
    lobby_.drain(); // the loop's next step tells the heartbeat
    drainDeadline_ = Lobby::Clock::now() + *drainLimit_;
}

// A drain is done once no room is past the open state (the console's view of the rooms), or at its limit.
bool GameServer::drainDone(Lobby::Clock::time_point now) {
    if (!drainDeadline_) return false;
    if (now >= *drainDeadline_) return true;
    const auto rooms = lobby_.rooms(now);
    return std::none_of(rooms.begin(), rooms.end(), [](const RoomView& room) { return room.state != "open"; });
}

void GameServer::publishDraining(bool draining) {
    if (drainingNow_.exchange(draining, std::memory_order_relaxed) == draining) return;
    if (drainingListener_) drainingListener_();
}

ServerLoad GameServer::load() const {
    return {playersNow_.load(std::memory_order_relaxed), drainingNow_.load(std::memory_order_relaxed)};
}

void GameServer::accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (stopping_) return;
        if (error) return acceptFailed(error);
        acceptStalled_ = false;
        admit(std::move(socket));
        accept();
    });
}

// A connection that went before it was taken costs nothing: the next is taken at once. Out of file
// descriptors (or kernel memory) every accept fails until a connection ends, so the loop waits a
// little between tries instead of spinning, and says so once until an accept succeeds again.
void GameServer::acceptFailed(const asio::error_code& error) {
    const int code = error.value();
    const bool outOfResources = error.category() == asio::system_category() &&
                                (code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM);
    if (!outOfResources) return accept();
    if (!acceptStalled_)
        logLine(LogLevel::Error, "game.accept_stalled",
                "game: cannot accept connections (" + error.message() + "); trying again every " +
                    std::to_string(kAcceptRetry.count()) + " ms",
                {{"error", error.message()}});
    acceptStalled_ = true;
    acceptTimer_.expires_after(kAcceptRetry);
    acceptTimer_.async_wait([this](const asio::error_code& cancelled) {
        if (!cancelled && !stopping_) accept();
    });
}

void GameServer::admit(asio::ip::tcp::socket socket) {
    asio::error_code ignored;
    const auto peer = socket.remote_endpoint(ignored);
    const auto now = Lobby::Clock::now();
    if (sockets_ >= limits_.total) {
        logLine(LogLevel::Info, "game.server_full", "game: connection refused, the server is full");
        metrics().dropped(DropReason::ServerFull);
        return socket.close(ignored);
    }
    if (!addresses_.admit(peer.address(), now)) {
        logLine(LogLevel::Debug, "game.address_limit",
                "game: connection refused, its address has too many or came too often");
        metrics().dropped(DropReason::AddressLimit);
        return socket.close(ignored);
    }
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    // The splitter's buffer grows with what arrives: most clients send small frames, and a buffer
    // reserved up front would touch memory for every one of them.
    auto connection = std::make_shared<Connection>(*this, std::move(socket), nextConnection_++, peer.address());
    peers_.emplace(connection->id, connection);
    ++sockets_;
    logLine(LogLevel::Info, "game.connection",
            "game: connection " + std::to_string(connection->id) + " from " + peer.address().to_string() + ":" +
                std::to_string(peer.port()),
            {{"connection", connection->id}, {"address", peer.address().to_string()}, {"port", peer.port()}});
    lobby_.onConnected(connection->id, now);
    read(connection);
}

void GameServer::read(const std::shared_ptr<Connection>& connection) {
    connection->socket.async_read_some(
        asio::buffer(connection->readBuffer), [this, connection](const asio::error_code& error, std::size_t count) {
            if (error) return finish(connection);
            connection->stream.append(connection->readBuffer.data(), count);
            connection->stream.onRecvData([&](std::string_view body) {
                metrics().framesReceived.Increment();
                lobby_.onFrame(connection->id, body, Lobby::Clock::now());
                return !connection->closing;
            });
            if (!connection->closing) read(connection);
        });
}

void GameServer::send(ConnectionId id, std::string frame) {
    const auto found = peers_.find(id);
    if (found != peers_.end()) found->second->send(std::move(frame));
}

void GameServer::close(ConnectionId id) {
    const auto found = peers_.find(id);
    if (found == peers_.end()) return;
    const auto peer = found->second; // a socket's close may end it at once
    peer->close();
}

void GameServer::attach(ConnectionId id, std::shared_ptr<Peer> peer) {
    peers_.emplace(id, std::move(peer));
}

void GameServer::detach(ConnectionId id) {
    peers_.erase(id);
}

void GameServer::queue(const std::shared_ptr<Connection>& connection, std::string frame) {
    if (connection->closing) return;
    connection->queuedBytes += frame.size();
    if (connection->queuedBytes > limits_.queuedBytes) return dropSlowReader(connection);
    connection->queued.push_back(std::move(frame));
    metrics().framesSent.Increment();
    if (connection->flushing) return;
    // Every frame sent for this socket until the loop's next turn goes out in the same write.
    connection->flushing = true;
    asio::post(io_, [this, connection] { flush(connection); });
}

// The lobby may be in the middle of a room when it sends, so the lobby hears of the end only on the
// loop's next turn. A write in flight keeps its own frames until its completion: closing the socket
// ends it with an error, and only then are they freed.
void GameServer::dropSlowReader(const std::shared_ptr<Connection>& connection) {
    logLine(LogLevel::Info, "game.slow_reader", "game: connection " + std::to_string(connection->id) + " does not read; dropped",
            {{"connection", connection->id}});
    metrics().dropped(DropReason::SlowReader);
    connection->closing = true;
    connection->queued.clear();
    connection->queuedBytes = connection->writingBytes;
    asio::post(io_, [this, connection] { finish(connection); });
}

void GameServer::flush(const std::shared_ptr<Connection>& connection) {
    if (connection->queued.empty() || !connection->socket.is_open()) {
        connection->flushing = false;
        if (connection->closing) finish(connection);
        return;
    }
    connection->writing.swap(connection->queued);
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(connection->writing.size());
    for (const std::string& frame : connection->writing) {
        buffers.push_back(asio::buffer(frame));
        connection->writingBytes += frame.size();
    }
    asio::async_write(connection->socket, buffers, [this, connection](const asio::error_code& error, std::size_t) {
        connection->queuedBytes -= connection->writingBytes;
        connection->writingBytes = 0;
        connection->writing.clear();
        if (!error) return flush(connection);
        connection->flushing = false;
        finish(connection);
    });
}

void GameServer::closeSocket(const std::shared_ptr<Connection>& connection) {
    if (connection->closing) return;
    connection->closing = true;
    if (!connection->flushing) return finish(connection);
    lingering_.emplace_back(Lobby::Clock::now() + limits_.closeGrace, connection);
}

// A closed connection whose last frames its client does not take within the grace ends anyway: it
// must not keep its place (nor its queue) for ever.
void GameServer::endLingering(Lobby::Clock::time_point now) {
    while (!lingering_.empty() && lingering_.front().first <= now) {
        const auto connection = lingering_.front().second.lock(); // gone already when it finished meanwhile
        lingering_.pop_front();
        if (connection) finish(connection);
    }
}

// The connection's end, whichever side ended it: the socket closes, the lobby forgets the player (it
// ignores a connection it dropped itself), and the last handler holding the object releases it.
void GameServer::finish(const std::shared_ptr<Connection>& connection) {
    if (peers_.erase(connection->id) == 0) return;
    --sockets_;
    addresses_.release(connection->address, Lobby::Clock::now());
    asio::error_code ignored;
    connection->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    connection->socket.close(ignored);
    logLine(LogLevel::Info, "game.connection_closed", "game: connection " + std::to_string(connection->id) + " closed",
            {{"connection", connection->id}});
    lobby_.onClosed(connection->id, Lobby::Clock::now());
    if (stopping_ && sockets_ == 0) io_.stop(); // the last frames are out: no need to wait longer
}

void GameServer::tick() {
    const auto now = Lobby::Clock::now();
    lastTurn_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    lobby_.publishGauges();
    bots_.step(now);
    addresses_.forgetSettled(now);
    endLingering(now);
    playersNow_.store(static_cast<int>(lobby_.playersOnline()), std::memory_order_relaxed);
    publishDraining(lobby_.draining());
    if (drainDone(now)) return shutdown();
    stepTimer_.expires_after(kStepPeriod);
    stepTimer_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopping_) tick();
    });
}

// A deadline the lobby sets meanwhile (a countdown, a hook's) waits at most kStepPeriod.
void GameServer::stepLobby() {
    const auto now = Lobby::Clock::now();
    lobby_.step(now);
    const auto due = lobby_.nextDue();
    lobbyTimer_.expires_at(due ? std::min(*due, now + kStepPeriod) : now + kStepPeriod);
    lobbyTimer_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopping_) stepLobby();
    });
}

void GameServer::shutdown() {
    if (stopping_) return;
    stopping_ = true;
    publishDraining(true);
    logLine(LogLevel::Info, "game.stopping", "game: stopping");
    asio::error_code ignored;
    acceptor_.close(ignored);
    stepTimer_.cancel();
    lobbyTimer_.cancel();
    acceptTimer_.cancel();
    signals_.cancel(ignored);
    lobby_.endMatches();
    store_.afterWrites([this] { closeEveryone(); });
}

// Every match's end is out (or its failure): now the lobby and the sockets close.
void GameServer::closeEveryone() {
    lobby_.shutdown(Lobby::Clock::now());
    // Connections the lobby never saw a login from are closed too.
    std::vector<ConnectionId> open;
    for (const auto& [id, peer] : peers_) open.push_back(id);
    for (ConnectionId id : open) close(id);
    graceTimer_.expires_after(kShutdownGrace);
    graceTimer_.async_wait([this](const asio::error_code&) { io_.stop(); });
    if (sockets_ == 0) io_.stop();
}

void GameServer::post(std::function<void()> job) {
    asio::post(io_, std::move(job));
}

bool GameServer::turnedWithin(std::chrono::milliseconds limit) const {
    const Lobby::Clock::time_point last{Lobby::Clock::duration(lastTurn_.load(std::memory_order_relaxed))};
    return Lobby::Clock::now() - last < limit;
}

} // namespace server
