#pragma once
// LoopbackServer: a scripted TCP peer on 127.0.0.1 for the socket tests. It listens on a port the
// system picks, accepts one client, writes byte chunks exactly as given (one write each, Nagle off, so
// a chunk is never merged with the next) and reads what the client sends.
//
// Every wait has a time limit and is a poll() on the descriptor, never a sleep. Used from the test's
// thread only.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

constexpr std::chrono::milliseconds kWaitLimit{30000}; // generous: a safety net on a loaded machine

// One listening socket and at most one accepted client.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // Closes the listening socket: connecting to port() is refused from then on.
    void stopListening();

    bool acceptClient(std::chrono::milliseconds limit = kWaitLimit);
    bool write(std::string_view bytes);
    // Exactly `count` bytes, or fewer when the client ends its side or the limit passes.
    std::string read(std::size_t count, std::chrono::milliseconds limit = kWaitLimit);
    // True when the client has ended its side of the stream (whatever it sent before is dropped).
    bool waitForEnd(std::chrono::milliseconds limit = kWaitLimit);
    void closeClient();

private:
    bool waitReadable(std::chrono::steady_clock::time_point deadline) const;

    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
};

} // namespace testsupport
