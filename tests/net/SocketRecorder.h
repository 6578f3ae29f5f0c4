#pragma once
// SocketRecorder: takes a SocketClient's callbacks and writes what they report into one log, in the
// order it happened, so a test can compare the whole sequence:
//   "connect:true" / "connect:false", "read:<bytes>", "message:<compact JSON>" (a document marked as
//   failed to parse is "message:!failed"), "disconnect".
// Callbacks arrive on the client's threads; the log is guarded, and waitFor() blocks on a condition
// with a time limit.

#include "LoopbackServer.h"
#include "net/SocketClient.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The callbacks' log of one client.
class SocketRecorder {
public:
    explicit SocketRecorder(SocketClient& client);

    // Runs on the receive thread after each message has been logged (for tests that act mid-stream).
    std::function<void()> afterMessage;

    std::vector<std::string> log() const;
    // Number of log lines equal to `line`, or starting with it when it ends in ':'.
    std::size_t count(const std::string& line) const;
    // Waits until `line` (as in count()) has been logged `times` times.
    bool waitFor(const std::string& line, std::size_t times = 1,
                 std::chrono::milliseconds limit = kWaitLimit);
    std::thread::id disconnectThread() const;

private:
    void add(std::string line);
    std::size_t countLocked(const std::string& line) const;

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::vector<std::string> log_;
    std::thread::id disconnectThread_;
};

} // namespace testsupport
