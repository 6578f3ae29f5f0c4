#pragma once
// ScriptedGameServer: a game server that a test scripts, on 127.0.0.1 at a port the system picks. It
// speaks the real wire format on a real socket: frames of a 2-byte big-endian body length and a
// MessagePack map. Events are written as JSON text and packed in MessagePack's shortest forms:
//
//   ScriptedGameServer server;
//   SocketClient::getInstance()->connectServer("127.0.0.1", server.port());
//   ASSERT_TRUE(server.waitForRequest(R"({"o":"1")"));        // the login the client sends first
//   server.send(R"({"r":204,"d":[0,45]})");                   // one frame
//   EXPECT_TRUE(server.waitForRequest(R"({"r":202})"));        // a request that starts like this
//
// Requests are recorded as the compact JSON of their decoded map ({"r":200,"d":"45`e1`12.5"}), in
// arrival order; a body that does not decode is recorded as "!failed". It accepts any number of
// clients one after another; a new one replaces (and closes) the one before.
//
// Threads: one thread of its own accepts, reads and records; send*, the waits and the reads of the
// record may be called from any thread. Every wait has a time limit. `onRequest` runs on the server's
// thread right after a request is recorded, so a scripted answer may send from it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// A loopback game-server peer with a scripted event stream and a record of the requests.
class ScriptedGameServer {
public:
    static constexpr std::chrono::milliseconds kWaitLimit{30000}; // generous: a safety net on a loaded machine

    ScriptedGameServer();
    ~ScriptedGameServer();
    ScriptedGameServer(const ScriptedGameServer&) = delete;
    ScriptedGameServer& operator=(const ScriptedGameServer&) = delete;

    // Packs one JSON value (normally an object) as MessagePack; nullopt when `json` is not JSON.
    // Integers are packed as integers (shortest form), other numbers as 64-bit floats.
    static std::optional<std::string> pack(std::string_view json);

    int port() const { return port_; }

    // Set before a client connects; runs on the server's thread after each recorded request.
    std::function<void(const std::string& request)> onRequest;

    // Waits until `count` clients have connected in all.
    bool waitForClient(std::size_t count = 1, std::chrono::milliseconds limit = kWaitLimit);
    // One event as a frame; false (and a test failure) when `json` is not JSON, or when no client is
    // connected or the write fails.
    bool send(std::string_view json);
    // A frame around any body, and bytes exactly as given (for broken frames).
    bool sendFrame(std::string_view body);
    bool sendBytes(std::string_view bytes);

    std::vector<std::string> requests() const;
    // Requests that start with `prefix` (the whole text when it is the whole request).
    std::size_t count(std::string_view prefix) const;
    bool waitForRequest(std::string_view prefix, std::size_t times = 1,
                        std::chrono::milliseconds limit = kWaitLimit);
    void clearRequests();

    // Closes the current client from the server's side.
    void dropClient();
    // Waits until the current client has closed its side (or none is connected any more).
    bool waitForClientEnd(std::chrono::milliseconds limit = kWaitLimit);

private:
    void run();
    void acceptClient();
    bool readClient();
    void record(std::string request);
    void closeClientLocked();
    std::size_t countLocked(std::string_view prefix) const;

    int listener_ = -1;
    int wake_[2] = {-1, -1}; // a pipe that ends the thread's poll when the server stops
    int port_ = 0;

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    int client_ = -1;
    std::size_t clientsAccepted_ = 0;
    bool clientEnded_ = false;
    std::string inbox_; // bytes read but not yet split into frames
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace testsupport
