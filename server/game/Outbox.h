#pragma once
// Outbox: where the lobby's frames go, by connection, whatever is at the other end — a client's socket
// or a bot without one (a Peer). The game server implements it; the lobby never sees a socket.
//
// Game loop thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace server {

using ConnectionId = std::uint64_t;

// Where the lobby's frames go; implemented by the game server's network layer.
class Outbox {
public:
    virtual void send(ConnectionId connection, std::string frame) = 0;
    // Closes once the frames already sent have gone out.
    virtual void close(ConnectionId connection) = 0;

protected:
    ~Outbox() = default;
};

// One end of a connection the outbox knows: it takes the connection's frames and its close.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void send(std::string frame) = 0;
    virtual void close() = 0;
};

// An outbox that peers without a socket (the bots) join, each under a connection of its own.
class PeerOutbox : public Outbox {
public:
    virtual void attach(ConnectionId connection, std::shared_ptr<Peer> peer) = 0;
    virtual void detach(ConnectionId connection) = 0;

protected:
    ~PeerOutbox() = default;
};

} // namespace server
