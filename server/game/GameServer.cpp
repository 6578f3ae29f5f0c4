#include "server/game/GameServer.h"

#include "common/net/RecvStream.h"
#include "server/Log.h"

#include <array>
#include <csignal>
#include <deque>

namespace server {

struct GameServer::Connection {
    Connection(asio::ip::tcp::socket openSocket, ConnectionId connectionId)
        : socket(std::move(openSocket)), id(connectionId) {}

    asio::ip::tcp::socket socket;
    ConnectionId id;
    RecvStream stream;
    std::array<char, kReadBytes> readBuffer{};
    std::deque<std::string> queued;
    std::size_t queuedBytes = 0;
    bool writing = false;
    bool closing = false; // no more frames taken; the socket closes once the queue is written
};

GameServer::GameServer(const std::filesystem::path& database, LobbyConfig config, BotConfig bots,
                       std::size_t maxConnections)
    : store_(
          database, [this](std::function<void()> completion) { asio::post(io_, std::move(completion)); },
          [this] {
              databaseLost_ = true;
              shutdown();
          }),
      lobby_(store_, *this, config), bots_(lobby_, store_, bots), maxConnections_(maxConnections) {}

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
    tick();
    io_.run();
}

void GameServer::stop() {
    asio::post(io_, [this] { shutdown(); });
}

void GameServer::stopOnSignals() {
    signals_.add(SIGTERM);
    signals_.add(SIGINT);
    signals_.async_wait([this](const asio::error_code& error, int) {
        if (!error) shutdown();
    });
}

void GameServer::accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error) {
            if (!stopping_) accept();
            return;
        }
        if (connections_.size() >= maxConnections_) {
            logLine(LogLevel::Info, "game: connection refused, the server is full");
            socket.close();
        } else {
            asio::error_code ignored;
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            const auto peer = socket.remote_endpoint(ignored);
            auto connection = std::make_shared<Connection>(std::move(socket), nextConnection_++);
            connection->stream.reserveStartCapacity();
            connections_.emplace(connection->id, connection);
            logLine(LogLevel::Info, "game: connection " + std::to_string(connection->id) + " from " +
                                        peer.address().to_string() + ":" + std::to_string(peer.port()));
            lobby_.onConnected(connection->id, Lobby::Clock::now());
            read(connection);
        }
        accept();
    });
}

void GameServer::read(const std::shared_ptr<Connection>& connection) {
    connection->socket.async_read_some(
        asio::buffer(connection->readBuffer), [this, connection](const asio::error_code& error, std::size_t count) {
            if (error) return finish(connection);
            connection->stream.append(connection->readBuffer.data(), count);
            connection->stream.onRecvData([&](std::string_view body) {
                lobby_.onFrame(connection->id, body, Lobby::Clock::now());
                return !connection->closing;
            });
            if (!connection->closing) read(connection);
        });
}

void GameServer::send(ConnectionId id, std::string frame) {
    if (BotHost::isBot(id)) {
        asio::post(io_, [this, id, frame = std::move(frame)] { bots_.deliver(id, frame, Lobby::Clock::now()); });
        return;
    }
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second->closing) return;
    const auto& connection = found->second;
    connection->queuedBytes += frame.size();
    connection->queued.push_back(std::move(frame));
    if (connection->queuedBytes > kMaxQueuedBytes) {
        logLine(LogLevel::Info, "game: connection " + std::to_string(id) + " does not read; dropped");
        connection->queued.clear();
        connection->queuedBytes = 0;
        close(id);
        return;
    }
    if (!connection->writing) write(connection);
}

void GameServer::write(const std::shared_ptr<Connection>& connection) {
    if (connection->queued.empty()) {
        connection->writing = false;
        if (connection->closing) finish(connection);
        return;
    }
    connection->writing = true;
    asio::async_write(connection->socket, asio::buffer(connection->queued.front()),
                      [this, connection](const asio::error_code& error, std::size_t) {
                          if (error) {
                              connection->writing = false;
                              return finish(connection);
                          }
                          connection->queuedBytes -= connection->queued.front().size();
                          connection->queued.pop_front();
                          write(connection);
                      });
}

void GameServer::close(ConnectionId id) {
    if (BotHost::isBot(id)) return bots_.closed(id);
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second->closing) return;
    const auto connection = found->second;
    connection->closing = true;
    if (!connection->writing) finish(connection);
}

// The connection's end, whichever side ended it: the socket closes, the lobby forgets the player (it
// ignores a connection it dropped itself), and the last handler holding the object releases it.
void GameServer::finish(const std::shared_ptr<Connection>& connection) {
    if (connections_.erase(connection->id) == 0) return;
    asio::error_code ignored;
    connection->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    connection->socket.close(ignored);
    logLine(LogLevel::Info, "game: connection " + std::to_string(connection->id) + " closed");
    lobby_.onClosed(connection->id, Lobby::Clock::now());
    if (stopping_ && connections_.empty()) io_.stop(); // the last frames are out: no need to wait longer
}

void GameServer::tick() {
    const auto now = Lobby::Clock::now();
    lobby_.step(now);
    bots_.step(now);
    stepTimer_.expires_after(kStepPeriod);
    stepTimer_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopping_) tick();
    });
}

void GameServer::shutdown() {
    if (stopping_) return;
    stopping_ = true;
    logLine(LogLevel::Info, "game: stopping");
    asio::error_code ignored;
    acceptor_.close(ignored);
    stepTimer_.cancel();
    signals_.cancel(ignored);
    lobby_.endMatches();
    store_.afterWrites([this] { closeEveryone(); });
}

// Every match's end is out (or its failure): now the lobby and the sockets close.
void GameServer::closeEveryone() {
    lobby_.shutdown(Lobby::Clock::now());
    // Connections the lobby never saw a login from are closed too.
    std::vector<ConnectionId> open;
    for (const auto& [id, connection] : connections_) open.push_back(id);
    for (ConnectionId id : open) close(id);
    graceTimer_.expires_after(kShutdownGrace);
    graceTimer_.async_wait([this](const asio::error_code&) { io_.stop(); });
    if (connections_.empty()) io_.stop();
}

} // namespace server
