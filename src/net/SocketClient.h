#pragma once
// SocketClient: the game's one TCP connection to the game server. It resolves and connects, writes
// requests as length-prefixed frames, and runs a receive thread that splits the incoming stream into
// frames, decodes each body and hands it to the owner.
//
// Threads:
//   - connectServer() returns at once; name resolution and connect run on the connection's own thread,
//     which then runs connectCallback (true or false) and, after a success, becomes the receive thread.
//     connectCallback therefore runs before the first read: what it sends precedes every server message.
//   - messageCallback runs on the receive thread, one message at a time, in arrival order.
//   - The connection's thread holds the main-thread queue's lane while it runs, so what its callbacks
//     post to the main thread takes no lock.
//   - disconnectCallback runs inside disconnect(), on the caller's thread, with socketMutex held: it
//     must not send or disconnect. When the server closes the stream it runs on the receive thread.
//   - requests and sendMessage() may be called from any thread.
// Set the callbacks before the first connectServer() and leave them alone afterwards.
//
// Lifetimes: each connection attempt has its own state (descriptor, stream buffer), shared by the
// client and that connection's thread. Once a connection is dropped — by disconnect() or by the end of
// its stream — its thread delivers nothing more and runs no callback, so it can never reach a newer
// connection; a message already being delivered at that moment finishes. The descriptor is shut down
// when the client drops it (the server sees the end at once) and closed when its thread lets go.
//
// It does not retry, reconnect, time out, or acknowledge (the scene reconnects, see lostCallback); requests made without a connection are
// dropped silently.

#include "common/net/MCatchedObj.h"
#include "common/net/MessageCodec.h"
#include "net/BaseSocket.h"
#include "net/Request.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The connection to the game server, its receive thread and the requests the game sends on it.
class SocketClient : public BaseSocket {
public:
    // The game's instance, made on first use and never destroyed (a detached receive thread may still
    // be using it when the process ends).
    static SocketClient* getInstance();

    // For tests and tools that want an instance of their own: engine::make<SocketClient>().
    SocketClient();
    ~SocketClient() override;

    std::function<void(bool connected)> connectCallback;
    // The receive thread decodes every message into one document, which the callback may take (move
    // the pointer out) to keep it past its return; the next message then gets a new one. Taking it
    // must be the last thing the callback does with it.
    std::function<void(std::unique_ptr<MessageDocument>& message)> messageCallback;
    std::function<void()> disconnectCallback;
    // Optional: runs in place of disconnectCallback when an established stream ends by itself (the
    // server or the network ended it, not disconnect()), on the receive thread with socketMutex held.
    // A failed connect still ends in disconnectCallback.
    std::function<void()> lostCallback;
    // Optional: runs on the receive thread after every read, with the number of bytes read, before
    // they are split. For diagnostics and tests that pace a peer.
    std::function<void(std::size_t bytes)> readCallback;

    // Starts a connection attempt; false (and no callback at all) when a connection is already held or
    // no socket can be made. A host that does not resolve, a port outside 1-65535 and a refused or
    // failed connect each end in connectCallback(false) and then disconnect().
    bool connectServer(const std::string& host, int port);

    // Writes one frame. False when there is no established connection (the body is dropped), the body
    // is longer than a frame can carry, or the write fails.
    bool sendMessage(std::string_view body);

    // Runs disconnectCallback (when set), forgets the connection and shuts its descriptor down.
    void disconnect();

    // Decodes one body and runs messageCallback, unless the document has no members and decoded
    // cleanly. Receive thread.
    void onRecvMessage(const char* bytes, std::size_t length);

    // The descriptor of the held connection; 0 when there is none. It is set while the connection
    // is still being made, when requests are dropped yet: see isConnected().
    std::int32_t getSocketHandle() const { return socketHandle.load(); }
    // Whether the held connection is established, so that a request made now is written. Any thread.
    bool isConnected();

    // Blocks until no thread of this client runs any more, or `limit` passes; true when none runs.
    bool waitUntilStopped(std::chrono::milliseconds limit);
    // Forgets the connection without a callback and waits as waitUntilStopped does: once it returns
    // true, no callback of this client runs any more. The program's end calls it before the statics
    // that the callbacks reach (the scene, the text table) are destroyed.
    bool stop(std::chrono::milliseconds limit);

    // Requests. Each packs one map and writes it as one frame; the "send" trace event carries the
    // map's pairs as its fields (the login token as "***") for every request that was written.
    void login(const std::string& name, const std::string& signature);
    // The login of a client told of "resume": the seat the server holds for the account is taken back.
    void resumeLogin(const std::string& name, const std::string& signature);
    void ready();
    void shopping();
    void shoppingDone(int bombs, bool strength, bool solution, bool clover);
    void purchase(int money);
    void leaveRoom();
    void chat(const std::string& text);
    void ignoreTimeout(bool on);
    void shoot(int angle, const std::vector<MCatchedObj>& objs);
    void pulled();
    void throwBomb();
    void scanTNTs(const std::string& table);
    void emotion(int n);
    void leaveGame(LeaveMode mode);
    void requestLeftObjs();
    void logOut();
    // Only to a server that announced kPrivateRoomFeature (MGameInfo.h).
    void createPrivateRoom();
    void joinPrivateRoom(const std::string& code);

private:
    struct Connection;
    struct Threads;

    std::shared_ptr<Connection> initClient();
    void startConnection(std::shared_ptr<Connection> connection, const std::string& host, int port);
    void runConnection(std::shared_ptr<Connection> connection, const std::string& host, int port);
    bool settleAttempt(Connection& connection, bool connected);
    void recvMessage(Connection& connection);
    void endConnection(const Connection& connection);
    void forgetConnection();
    void dropConnectionLocked();
    void sendRequest(std::initializer_list<RequestPair> pairs);

    // Mirrors the held connection's descriptor for the cheap test before the lock.
    std::atomic<std::int32_t> socketHandle{0};
    std::shared_ptr<Connection> current_; // guarded by socketMutex
    std::shared_ptr<Threads> threads_;    // shared with every connection thread, so it outlives them
};
